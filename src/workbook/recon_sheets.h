// The two sheets of a statement reconciled with the books: "Reconciliation", a row per deductor
// with its figures per side and its difference per quarter, and "Reconciliation Lines", a row per
// line of either side with its result. Money is kept in paise and turned into rupees only here,
// as each cell is written.
#pragma once

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "reconcile/reconcile.h"
#include "workbook/xlsx_out.h"

namespace form26as {

// The headers of the two sheets, columns from A.
const std::vector<std::string>& recon_headers();
const std::vector<std::string>& recon_line_headers();

// Paise as the rupees a cell holds (the nearest double to the two-decimal value).
double rupees(Paise paise);

// A date as the lines sheet and the reports write it: "2024-04-30"; "" for none.
std::string iso_date(const std::optional<Date>& date);

// The quarter slot's short name: "Q1" … "Q4", or "Outside FY".
std::string quarter_text(Quarter quarter);

// Thrown by write_recon_sheets on a second thread when asked to stop; the caller drops it.
struct ReconSheetsStopped {};

// The two sheets, added to a book.
struct ReconSheets {
  lxw_worksheet* deductors = nullptr;  // "Reconciliation"
  lxw_worksheet* lines = nullptr;      // "Reconciliation Lines"
};

// Adds the sheets "Reconciliation" and "Reconciliation Lines" to book, in that order, and makes
// the formats of their styles (prepare_formats), so that they may be written on a second thread.
// Call it on the book's own thread. Throws WorkbookError (a library failure).
ReconSheets add_recon_sheets(XlsxBook& book);

// Writes the two added sheets: title (naming the financial year of fy_start), headers, a row per
// deductor (every money column in rupees, the difference per quarter slot, the status) or per
// line (in the order of recon.lines), a TOTAL row under every amount column with the result it
// computes, frozen headers, an auto-filter over header and data rows, the title and header rows
// repeated on every printed page. The lines sheet goes out in batches of rows, so its memory stays
// flat. Texts that read as numbers (a party named "123", a section "192") stay texts.
// With others_done valid, the sheets are written on a second thread while the book's own thread
// writes other sheets (side_stream says what both must keep to); stop, when given and set, makes
// it throw ReconSheetsStopped at the next batch of rows.
// Throws WorkbookError (a sheet over 1,048,576 rows, a text over 32,767 characters, a write or
// library failure), DiskFull.
void write_recon_sheets(XlsxBook& book, const ReconSheets& sheets, const Reconciliation& recon,
                        std::optional<int> fy_start,
                        const std::shared_future<void>& others_done = {},
                        const std::atomic<bool>* stop = nullptr);

// Adds the two sheets and writes them on this thread.
void write_recon_sheets(XlsxBook& book, const Reconciliation& recon, std::optional<int> fy_start);

}  // namespace form26as
