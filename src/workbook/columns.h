// A sheet's columns as one list: each column's header, whether it is written as text whatever it
// holds, and its value in a row. Headers and values come from the same list, so they cannot drift
// apart. Nothing here throws but std::bad_alloc and what a column's value throws.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "statement/types.h"
#include "workbook/table.h"

namespace form26as {

template <class Row>
struct Column {
  std::string header;
  bool text = false;
  std::function<Value(const Row&)> value;
  bool shared = false;  // its texts go into the workbook's shared strings (Sheet::shared_text)
};

// The headers of columns, in order.
template <class Row>
std::vector<std::string> headers_of(const std::vector<Column<Row>>& columns) {
  std::vector<std::string> headers;
  headers.reserve(columns.size());
  for (const Column<Row>& c : columns) headers.push_back(c.header);
  return headers;
}

// One flag of each of columns, in order: text_columns gives which are written as text whatever
// they hold (the table writer's text_only), shared_columns which keep their texts in the shared
// strings (Sheet::shared_text).
template <class Row>
std::vector<bool> column_flags(const std::vector<Column<Row>>& columns, bool Column<Row>::*flag) {
  std::vector<bool> flags;
  flags.reserve(columns.size());
  for (const Column<Row>& c : columns) flags.push_back(c.*flag);
  return flags;
}
template <class Row>
std::vector<bool> text_columns(const std::vector<Column<Row>>& columns) {
  return column_flags(columns, &Column<Row>::text);
}
template <class Row>
std::vector<bool> shared_columns(const std::vector<Column<Row>>& columns) {
  return column_flags(columns, &Column<Row>::shared);
}

// Adds row to table, a value per column.
template <class Row>
void add_column_row(TableWriter& table, const std::vector<Column<Row>>& columns, const Row& row) {
  std::vector<Value>& values = next_row_values(table);
  for (std::size_t j = 0; j < columns.size(); ++j) values[j] = columns[j].value(row);
  add_row(table);
}

}  // namespace form26as
