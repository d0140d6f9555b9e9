// Parsing every statement part, and the sheet of one part's transactions.
#pragma once

#include <string>
#include <vector>

#include "statement/types.h"
#include "workbook/sheet.h"
#include "workbook/table.h"

namespace form26as {

// All ten parts in PART_ORDER: Part X through the flat parser (no parties), the rest through
// the block parser; a part missing from part_rows is parsed as no rows.
Parsed parse_parts(const PartRows& part_rows);

// The same, letting the raw rows go as they are parsed; part_rows is left empty.
Parsed parse_parts(PartRows&& part_rows);

// "PART-I  |  Tax Deducted at Source  |  Credit"; "Info" for a part without a nature.
std::string part_title(const std::string& numeral);

// The headers of a part's sheet: the context columns that some transaction carries, then every
// statement column once, in first-seen order.
std::vector<std::string> part_headers(const std::vector<Record>& transactions);

// The sheet "Part <numeral>" with the part's transactions: table, widths, panes, filter.
// rows_done, when given, gets the data rows in batches as they are finished (see write_table).
Sheet part_sheet(const ParsedPart& part, const RowsDone& rows_done = {});

}  // namespace form26as
