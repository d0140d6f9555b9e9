// The sheets practitioners reconcile with: the credit parts' figures by section, and each party's
// deposits by quarter of the financial year.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "statement/views.h"
#include "workbook/sheet.h"
#include "workbook/table.h"

namespace form26as {

// The headers of the two sheets, columns from A.
const std::vector<std::string>& section_headers();
const std::vector<std::string>& quarter_headers();

// The sheet "By Section": a row per part and section as given (section_rows order), with the
// counts, the amounts and the deposits split by quarter; a TOTAL row under every amount column.
// The Part and Section columns are written as text, so a section such as 192 stays "192".
// fy_start names the financial year in the title. Throws WorkbookError (write_table).
Sheet section_sheet(const std::vector<SectionRow>& rows, std::optional<int> fy_start);

// Gives the next party of the credit parts with its quarters, and its part; valid until the
// next call.
using NextPartyQuarters = std::function<const PartyQuarters&(const PartSpec*& part)>;

// The sheet "By Quarter" of count parties taken one by one from next, in the Consolidated
// sheet's order: part, name, TAN / PAN, the quarters, the deposited sum and what is not final.
// rows_done, when given, gets the data rows in batches as they are finished (see write_table).
// Throws WorkbookError (write_table) and what next throws.
Sheet quarter_sheet(std::size_t count, const NextPartyQuarters& next, std::optional<int> fy_start,
                    const RowsDone& rows_done = {});

}  // namespace form26as
