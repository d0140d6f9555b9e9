#include "workbook/part_sheet.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "statement/catalogue.h"
#include "statement/part_parser.h"
#include "workbook/table.h"

namespace form26as {

namespace {

// Context entries and the columns that show them.
constexpr std::array<std::string_view, 3> CONTEXT_KEYS = {PARTY_NAME_KEY, TAN_PAN_KEY, ACKNOWLEDGEMENT_KEY};

}  // namespace

namespace {

// Parses every part in PART_ORDER; take hands a part's rows to its parser, to read or to consume.
template <class Rows, class Take>
Parsed parse_each(Rows& part_rows, Take take) {
  Parsed parsed;
  parsed.reserve(PART_ORDER.size());
  for (std::string_view numeral : PART_ORDER) {
    ParsedPart part;
    part.numeral = std::string(numeral);
    auto it = part_rows.find(part.numeral);
    if (it != part_rows.end()) {
      if (numeral == "X") {
        part.transactions = parse_flat_part(take(it->second));
      } else {
        BlockPart block = parse_block_part(take(it->second));
        part.parties = std::move(block.parties);
        part.transactions = std::move(block.transactions);
      }
    }
    parsed.push_back(std::move(part));
  }
  return parsed;
}

}  // namespace

Parsed parse_parts(const PartRows& part_rows) {
  return parse_each(part_rows, [](const std::vector<RawRow>& rows) -> const std::vector<RawRow>& { return rows; });
}

Parsed parse_parts(PartRows&& part_rows) {
  Parsed parsed = parse_each(part_rows, [](std::vector<RawRow>& rows) -> std::vector<RawRow>&& { return std::move(rows); });
  PartRows().swap(part_rows);
  return parsed;
}

std::string part_title(const std::string& numeral) {
  return "PART-" + numeral + "  |  " + std::string(part_name(numeral).value_or("")) + "  |  " +
         std::string(part_nature(numeral).value_or("Info"));
}

std::vector<std::string> part_headers(const std::vector<Record>& transactions) {
  std::array<bool, 3> context{};
  std::vector<std::string> statement_cols;
  std::unordered_set<std::string> seen;
  for (const Record& txn : transactions) {
    for (const auto& [key, value] : txn.entries) {
      if (!key.empty() && key[0] == '_') {
        for (std::size_t i = 0; i < CONTEXT_KEYS.size(); ++i) context[i] = context[i] || key == CONTEXT_KEYS[i];
      } else if (seen.insert(key).second) {
        statement_cols.push_back(key);
      }
    }
  }
  std::vector<std::string> headers;
  for (std::size_t i = 0; i < CONTEXT_KEYS.size(); ++i) {
    if (context[i]) headers.emplace_back(CONTEXT_KEYS[i].substr(1));
  }
  headers.insert(headers.end(), statement_cols.begin(), statement_cols.end());
  return headers;
}

Sheet part_sheet(const ParsedPart& part, const RowsDone& rows_done) {
  const std::vector<Record>& txns = part.transactions;
  const std::vector<std::string> headers = part_headers(txns);

  // The key each column reads. A context column reads its underscored entry, unless a statement
  // column has the same text: the statement value then fills both columns.
  std::unordered_set<std::string> statement_cols;
  for (const Record& txn : txns) {
    for (const auto& entry : txn.entries) {
      if (entry.first.empty() || entry.first[0] != '_') statement_cols.insert(entry.first);
    }
  }
  std::unordered_map<std::string, std::vector<std::size_t>> columns_of;  // key -> columns it fills
  for (std::size_t j = 0; j < headers.size(); ++j) {
    columns_of[statement_cols.count(headers[j]) ? headers[j] : "_" + headers[j]].push_back(j);
  }

  Sheet sheet = make_sheet("Part " + part.numeral);
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  const int header_row = 2;
  const int last_data = txns.empty() ? header_row - 1 : header_row + static_cast<int>(txns.size());
  set_filter(sheet, Range{header_row, 1, last_data, static_cast<int>(headers.size())});
  TableResult t = write_table(
      sheet, header_row - 1, headers, txns.size(),
      [&](std::size_t i, std::vector<Value>& values) {
        for (const auto& [key, value] : txns[i].entries) {
          auto it = columns_of.find(key);
          if (it == columns_of.end()) continue;
          for (std::size_t j : it->second) values[j] = value;
        }
      },
      part_title(part.numeral), rows_done);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  return sheet;
}

}  // namespace form26as
