// One record per deductor or collector across Parts I to IX, and the Consolidated sheet.
#pragma once

#include <vector>

#include "statement/types.h"
#include "workbook/sheet.h"
#include "workbook/tally.h"

namespace form26as {

// The nine headers of the Consolidated sheet, columns A to I.
const std::vector<std::string>& consolidated_headers();

// The consolidated records of one block part, in party order ("# Txns" counts the part's
// transactions whose "_Party Name" equals the party's name, absent matching absent).
std::vector<Record> consolidated_records(const PartTally& part);

// The consolidated records of all parties of Parts I to IX, by part, then party order.
std::vector<Record> consolidated_records(const Tally& tally);

// The sheet "Consolidated": table, widths, panes, filter, and the SUMIF credit note below it.
Sheet consolidated_sheet(const std::vector<Record>& records);

}  // namespace form26as
