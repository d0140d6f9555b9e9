// One record per deductor or collector across the nested parts, and the Consolidated sheet.
#pragma once

#include <vector>

#include "statement/tally.h"
#include "statement/types.h"
#include "workbook/sheet.h"
#include "workbook/table.h"

namespace form26as {

// The nine headers of the Consolidated sheet, columns A to I.
const std::vector<std::string>& consolidated_headers();

// The Consolidated sheet's record of a party of a nested part, keyed by consolidated_headers():
// its part's id and nature (empty text for a part without one), the party's line and the number
// of transactions listed under it.
Record consolidated_record(const PartSpec& part, const PartyLine& party, std::int64_t transactions);

// The Consolidated sheet being written record by record.
struct ConsolidatedTable {
  TableWriter table;
  double credit = 0.0;  // the credit note's value: Tally::credit_rows
};

// Starts the sheet "Consolidated" (sheet must be make_sheet("Consolidated") and stay in place
// until finished) for count records: title, headers, the filter over header and data rows, and the
// title and header rows (1 and 2) repeated on every printed page. rows_done, when given, gets the
// data rows in batches as they are finished (see write_table). credit is the value the credit
// note's SUMIF stores (Tally::credit_rows, what it adds up to).
ConsolidatedTable start_consolidated(Sheet& sheet, std::size_t count, double credit,
                                     const RowsDone& rows_done = {});

// Adds the next record, in part, then party order. Throws WorkbookError beyond the count.
void add_consolidated(ConsolidatedTable& table, const Record& record);

// The TOTAL row, widths, panes, and the SUMIF credit note below the table. Throws WorkbookError
// when fewer records were added than announced.
void finish_consolidated(ConsolidatedTable& table);

}  // namespace form26as
