// The sheet of one part's transactions.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "statement/catalogue.h"
#include "statement/types.h"
#include "workbook/sheet.h"
#include "workbook/table.h"

namespace form26as {

// "PART-I  |  Tax Deducted at Source  |  Credit"; "Info" for a part without a nature.
std::string part_title(const Layout& layout, const PartSpec& part);

// The columns of a part's sheet, gathered transaction by transaction.
struct PartColumns {
  std::array<bool, 3> context{};  // a transaction's party has the PARTY_CONTEXT_HEADERS field
  std::vector<std::string> statement_cols;  // the statement's own columns, in first-seen order
  std::unordered_set<std::string> seen;     // the same, to look up
};

// Adds the columns of one more transaction.
void add_columns(PartColumns& columns, const Record& txn);

// The headers of a part's sheet: the context columns that some transaction carries, then every
// statement column once, in first-seen order.
std::vector<std::string> part_headers(const PartColumns& columns);

// Gives the part's next transaction, in order; the record stays valid until the next call.
using NextRecord = std::function<const Record&()>;

// The part's sheet (sheet_name) of count transactions taken one by one from next: table, widths,
// panes, filter, and its title and header rows (1 and 2) repeated on every printed page. rows_done,
// when given, gets the data rows in batches as they are finished (see write_table), so a long part
// never sits in memory whole. A part nested by an upper column (PartSpec::nested_by) totals its
// upper-level rows only. Throws WorkbookError (write_table).
Sheet part_sheet(const Layout& layout, const PartSpec& part, const PartColumns& columns,
                 std::size_t count, const NextRecord& next, const RowsDone& rows_done = {});

}  // namespace form26as
