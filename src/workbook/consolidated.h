// One record per deductor or collector across the nested parts, and the Consolidated sheet.
#pragma once

#include <vector>

#include "statement/types.h"
#include "workbook/part_sheet.h"  // NextRecord
#include "workbook/sheet.h"
#include "statement/tally.h"

namespace form26as {

// The nine headers of the Consolidated sheet, columns A to I.
const std::vector<std::string>& consolidated_headers();

// The Consolidated sheet's record of a party of a nested part, keyed by consolidated_headers():
// its part's id and nature (empty text for a part without one), the party's line and the number
// of transactions listed under it.
Record consolidated_record(const PartSpec& part, const PartyLine& party, std::int64_t transactions);

// The sheet "Consolidated" of count consolidated records taken one by one from next, in part,
// then party order: table, widths, panes, filter, the SUMIF credit note below it, and its title
// and header rows (1 and 2) repeated on every printed page.
// rows_done, when given, gets the data rows in batches as they are finished (see write_table).
Sheet consolidated_sheet(std::size_t count, const NextRecord& next, const RowsDone& rows_done = {});

}  // namespace form26as
