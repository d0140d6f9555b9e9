// The summary card's two parts: the table of Parts with their figures and the credit label.
#pragma once

#include <vector>

#include "conversion/convert.h"

class QLabel;
class QTreeWidget;
class QWidget;

namespace form26as {

// A new, empty summary table inside parent (which owns it): the six columns of COLUMNS with
// their headings and widths, no tree decoration, one selectable row at a time, no horizontal
// scroll bar. Throws nothing. Call fit_summary_rows once the table is in its layout.
QTreeWidget* make_summary_table(QWidget* parent);

// Gives the table its fixed heading height and room for TABLE_MIN_ROWS to TABLE_ROWS rows, so
// that it grows and shrinks with the window between those. Call it after the window's style
// sheet applies: the room counts the frame the sheet draws. Throws nothing.
void fit_summary_rows(QTreeWidget& table);

// Appends one row per summary row, after any rows already there (clear the table for a new
// run). Each row reads Part, description, parties, rows, total in rupees ("-" when absent) and
// nature, tinted and tagged (Qt::UserRole of column 0) "credit" for a Credit row, "info" otherwise.
// Throws nothing beyond std::bad_alloc.
void show_summary(QTreeWidget& table, const std::vector<SummaryRow>& rows);

// Paints the credit label's background (a colour such as CARD or YELLOW) with INK text.
void paint_credit(QLabel& credit, const char* background);

}  // namespace form26as
