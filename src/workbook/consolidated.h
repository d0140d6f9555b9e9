// One record per deductor or collector across Parts I to IX, and the Consolidated sheet.
#pragma once

#include <vector>

#include "statement/types.h"
#include "workbook/part_sheet.h"  // NextRecord
#include "workbook/sheet.h"
#include "statement/tally.h"

namespace form26as {

// The nine headers of the Consolidated sheet, columns A to I.
const std::vector<std::string>& consolidated_headers();

// The consolidated record of a party of a block part ("# Txns" counts the part's transactions
// whose "_Party Name" equals the party's name, absent matching absent).
Record consolidated_record(const PartTally& part, const Record& party);

// The sheet "Consolidated" of count consolidated records taken one by one from next, in part,
// then party order: table, widths, panes, filter, and the SUMIF credit note below it.
// rows_done, when given, gets the data rows in batches as they are finished (see write_table).
Sheet consolidated_sheet(std::size_t count, const NextRecord& next, const RowsDone& rows_done = {});

}  // namespace form26as
