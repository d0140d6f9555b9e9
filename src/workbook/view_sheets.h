// The sheets practitioners reconcile with: the credit parts' figures by section, and each party's
// deposits by quarter of the financial year.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "statement/views.h"
#include "workbook/sheet.h"
#include "workbook/table.h"

namespace form26as {

// Title words naming the financial year that starts in fy_start: "FY 2024-25", or "the
// financial year" without one.
std::string year_words(std::optional<int> fy_start);

// The headers of the two sheets, columns from A.
const std::vector<std::string>& section_headers();
const std::vector<std::string>& quarter_headers();

// The sheet "By Section": a row per part and section as given (section_rows order), with the
// counts, the amounts and the deposits split by quarter; a TOTAL row under every amount column.
// The Part and Section columns are written as text, so a section such as 192 stays "192". Like
// every table's, the title and header rows repeat on every printed page.
// fy_start names the financial year in the title. Throws WorkbookError (write_table).
Sheet section_sheet(const std::vector<SectionRow>& rows, std::optional<int> fy_start);

// Starts the sheet "By Quarter" (sheet must be make_sheet("By Quarter") and stay in place until
// finished) for count parties of the credit parts, in the Consolidated sheet's order: title,
// headers, and the filter over header and data rows. rows_done, when given, gets the data rows in
// batches as they are finished (see write_table). Throws WorkbookError (start_table).
TableWriter start_quarter_sheet(Sheet& sheet, std::size_t count, std::optional<int> fy_start,
                                const RowsDone& rows_done = {});

// Adds a party of the part: part, name, TAN / PAN, the quarters, the deposited sum and what is not
// final. Throws WorkbookError beyond the count.
void add_party_quarters(TableWriter& table, const PartSpec& part, const PartyQuarters& party);

// The TOTAL row under every amount column, widths and panes. Throws WorkbookError when fewer
// parties were added than announced.
void finish_quarter_sheet(TableWriter& table);

}  // namespace form26as
