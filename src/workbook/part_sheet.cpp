/*
 * Builds one part's sheet in two steps that share a PartColumns. add_columns first gathers, record
 * by record, which columns occur; part_sheet then pulls records from next and fills the rows. The
 * headers are fixed before the first row is written, so every transaction must go through
 * add_columns before part_sheet is called. part_headers sets the column order, and part_sheet
 * repeats its walk over the context flags to map each key or party field to a column.
 */
#include "workbook/part_sheet.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "workbook/table.h"

namespace form26as {

std::string part_title(const Layout& layout, const PartSpec& part) {
  return std::string(layout.title_prefix) + std::string(part.id) + "  |  " +
         std::string(part.description) + "  |  " + std::string(nature_or_info(part));
}

void add_columns(PartColumns& columns, const Record& txn) {
  if (txn.party) {
    for (std::size_t i = 0; i < PARTY_CONTEXT_HEADERS.size(); ++i) {
      // Once set, a flag stays set, and the lookup is skipped for later transactions.
      columns.context[i] = columns.context[i] || context_field(*txn.party, i) != nullptr;
    }
  }
  for (const auto& [key, value] : txn.entries) {
    // insert reports true only for a new key, which keeps seen and statement_cols holding the same
    // keys.
    if (columns.seen.insert(key).second) columns.statement_cols.push_back(key);
  }
}

std::vector<std::string> part_headers(const PartColumns& columns) {
  std::vector<std::string> headers;
  for (std::size_t i = 0; i < PARTY_CONTEXT_HEADERS.size(); ++i) {
    if (columns.context[i]) headers.emplace_back(PARTY_CONTEXT_HEADERS[i]);
  }
  headers.insert(headers.end(), columns.statement_cols.begin(), columns.statement_cols.end());
  return headers;
}

Sheet part_sheet(const Layout& layout, const PartSpec& part, const PartColumns& columns,
                 std::size_t count, const NextRecord& next, const RowsDone& rows_done) {
  const std::vector<std::string> headers = part_headers(columns);

  // The entry each column reads. A context column reads the transaction's party, unless a
  // statement column has the same text: the statement value then fills both columns.
  std::unordered_map<std::string, std::vector<std::size_t>> columns_of;  // key -> columns it fills
  std::vector<std::pair<std::size_t, std::size_t>> from_party;           // (field, column)
  std::size_t j = 0;
  for (std::size_t i = 0; i < PARTY_CONTEXT_HEADERS.size(); ++i) {
    if (!columns.context[i]) continue;
    // i counts fields and j the columns present: with flags {true, false, true}, field 2 lands in
    // column 1.
    if (columns.seen.count(headers[j])) {
      columns_of[headers[j]].push_back(j);
    } else {
      from_party.emplace_back(i, j);
    }
    ++j;
  }
  for (; j < headers.size(); ++j) columns_of[headers[j]].push_back(j);

  std::optional<int> upper_col;
  if (!part.nested_by.empty()) {
    for (std::size_t j = 0; j < headers.size(); ++j) {
      // The first matching header wins, and the number is 1-based: index 3 gives 4. Without a
      // match upper_col stays empty.
      if (!upper_col && headers[j] == part.nested_by) upper_col = static_cast<int>(j) + 1;
    }
  }

  Sheet sheet = make_sheet(sheet_name(part));
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  const int header_row = 2;
  // Five records end the range at row 7; none ends it at row 1, above the header.
  const int last_data = count == 0 ? header_row - 1 : header_row + static_cast<int>(count);
  set_filter(sheet, Range{header_row, 1, last_data, static_cast<int>(headers.size())});
  TableResult t = write_table(
      sheet, header_row - 1, headers, count,
      [&](std::size_t, std::vector<Value>& values) {
        const Record& txn = next();
        for (const auto& [key, value] : txn.entries) {
          auto it = columns_of.find(key);
          // A key that add_columns never saw has no column, so its value is left out.
          if (it == columns_of.end()) continue;
          for (std::size_t col : it->second) values[col] = value;
        }
        if (!txn.party) return;
        for (const auto& [field, col] : from_party) {
          if (const Value* v = context_field(*txn.party, field)) values[col] = *v;
        }
      },
      part_title(layout, part), rows_done, upper_col);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{header_row - 1, header_row};  // title and headers
  return sheet;
}

}  // namespace form26as
