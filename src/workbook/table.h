// The titled-table writer and the helpers every sheet shares: header style, borders, widths.
// Only write_table throws (WorkbookError); the helpers throw nothing but std::bad_alloc.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "statement/types.h"
#include "workbook/sheet.h"

namespace form26as {

// What write_table gives back.
struct TableResult {
  int next_row = 0;         // the first free row below the table
  std::vector<int> widths;  // width count of each column, in column order
  int header_row = 0;
};

// Fills values with record i's values, one per header, in header order.
using RowSource = std::function<void(std::size_t index, std::vector<Value>& values)>;

// Called by write_table after each batch of data rows with the last row finished; the caller
// may write the rows up to there out and let them go, since write_table no longer changes them.
using RowsDone = std::function<void(Sheet& sheet, int through_row)>;

// Header look on columns 1..n of a row: hdr_font, DARK fill, BORDER, centred and wrapped.
void style_header(Sheet& sheet, int row, int n);

// Sets the width of column i to min(max(w + 2, 10), 48) for each count w at position i.
void autosize(Sheet& sheet, const std::vector<int>& widths);

// BORDER on every cell of the range (cells are created); values and other attributes stay.
void box(Sheet& sheet, int r1, int c1, int r2, int c2);

// Writes title, header row, data rows and TOTAL row from start_row; count records from row.
// rows_done, when given, is called after every batch of data rows. Each column that holds a real
// number gets a TOTAL cell: the SUM of its data rows or, when upper_col (1-based) is given, the
// SUMIFS over the rows whose upper_col cell is not empty, each with the result it computes.
// A text that reads as a plain number is written as that number, except in the columns whose
// entry in text_only (by column, from the first; missing entries count as false) is true.
// Throws WorkbookError when the table would not fit in a sheet.
TableResult write_table(Sheet& sheet, int start_row, const std::vector<std::string>& headers,
                        std::size_t count, const RowSource& row, const std::string& title,
                        const RowsDone& rows_done = {}, std::optional<int> upper_col = std::nullopt,
                        const std::vector<bool>& text_only = {});

// The shortest decimal text that reads back as x: ".0" on whole values, exponent form
// ("1e+16", "1e-05") below 0.0001 and from 1e16 in magnitude.
std::string shortest_decimal(double x);

// How many characters a value adds to its column's width; nullopt for absent (no widening).
std::optional<int> width_count(const Value& value);

}  // namespace form26as
