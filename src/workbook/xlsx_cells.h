// Writing one cell's text through the library, and the checks every cell write shares: the
// failures name the workbook, the sheet and the cell, as users read them.
#pragma once

#include <xlsxwriter.h>

#include <string>
#include <string_view>

#include "workbook/sheet.h"
#include "workbook/xlsx_out.h"

namespace form26as {

// "sheet 'Part I' cell B7".
std::string where(const Sheet& sheet, int row, int col);

// Throws WorkbookError ("cannot write OUT, sheet 'S' cell C7: …") when error is not
// LXW_NO_ERROR; the second form names the sheet only.
void check(const XlsxBook& book, lxw_error error, const Sheet& sheet, int row, int col);
void check(const XlsxBook& book, lxw_error error, const Sheet& sheet);

// The text cell (row, col) stores for text: text itself, or xlsx_text(text) in scratch when it
// needs escaping (a non-ASCII byte, "_x" that would read as an escape). The view points into
// text or scratch. Throws WorkbookError for a text of more than MAX_TEXT characters.
std::string_view stored_text(const XlsxBook& book, const Sheet& sheet, int row, int col,
                             const std::string& text, std::string& scratch);

// Writes text (not empty) into cell (row, col) of ws with format, and a link to *link when one
// is given; past the file format's limits on links the cell keeps its text without the link.
// Throws WorkbookError as stored_text and check do.
void write_text(const XlsxBook& book, lxw_worksheet* ws, const Sheet& sheet, int row, int col,
                const std::string& text, lxw_format* format, const std::string* link = nullptr);

// Throws WorkbookError when x is not a finite number, which no cell can hold.
void check_finite(const XlsxBook& book, double x, const Sheet& sheet, int row, int col);

}  // namespace form26as
