#include "workbook/part_sheet.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "statement/part_parser.h"
#include "workbook/table.h"

namespace form26as {

namespace {

// Context entries and the columns that show them.
constexpr std::array<std::string_view, 3> CONTEXT_KEYS = {PARTY_NAME_KEY, TAN_PAN_KEY, ACKNOWLEDGEMENT_KEY};

}  // namespace

std::string part_title(const Layout& layout, const PartSpec& part) {
  return std::string(layout.title_prefix) + std::string(part.id) + "  |  " + std::string(part.description) +
         "  |  " + std::string(nature_or_info(part));
}

void add_columns(PartColumns& columns, const Record& txn) {
  for (const auto& [key, value] : txn.entries) {
    if (!key.empty() && key[0] == '_') {
      for (std::size_t i = 0; i < CONTEXT_KEYS.size(); ++i) {
        columns.context[i] = columns.context[i] || key == CONTEXT_KEYS[i];
      }
    } else if (columns.seen.insert(key).second) {
      columns.statement_cols.push_back(key);
    }
  }
}

std::vector<std::string> part_headers(const PartColumns& columns) {
  std::vector<std::string> headers;
  for (std::size_t i = 0; i < CONTEXT_KEYS.size(); ++i) {
    if (columns.context[i]) headers.emplace_back(CONTEXT_KEYS[i].substr(1));
  }
  headers.insert(headers.end(), columns.statement_cols.begin(), columns.statement_cols.end());
  return headers;
}

Sheet part_sheet(const Layout& layout, const PartSpec& part, const PartColumns& columns, std::size_t count,
                 const NextRecord& next, const RowsDone& rows_done) {
  const std::vector<std::string> headers = part_headers(columns);

  // The key each column reads. A context column reads its underscored entry, unless a statement
  // column has the same text: the statement value then fills both columns.
  std::unordered_map<std::string, std::vector<std::size_t>> columns_of;  // key -> columns it fills
  for (std::size_t j = 0; j < headers.size(); ++j) {
    columns_of[columns.seen.count(headers[j]) ? headers[j] : "_" + headers[j]].push_back(j);
  }

  std::optional<int> upper_col;
  if (!part.nested_by.empty()) {
    for (std::size_t j = 0; j < headers.size(); ++j) {
      if (!upper_col && headers[j] == part.nested_by) upper_col = static_cast<int>(j) + 1;
    }
  }

  Sheet sheet = make_sheet("Part " + std::string(part.id));
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  const int header_row = 2;
  const int last_data = count == 0 ? header_row - 1 : header_row + static_cast<int>(count);
  set_filter(sheet, Range{header_row, 1, last_data, static_cast<int>(headers.size())});
  TableResult t = write_table(
      sheet, header_row - 1, headers, count,
      [&](std::size_t, std::vector<Value>& values) {
        for (const auto& [key, value] : next().entries) {
          auto it = columns_of.find(key);
          if (it == columns_of.end()) continue;
          for (std::size_t j : it->second) values[j] = value;
        }
      },
      part_title(layout, part), rows_done, upper_col);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{header_row - 1, header_row};  // title and headers
  return sheet;
}

}  // namespace form26as
