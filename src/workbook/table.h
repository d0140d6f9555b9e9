// The titled-table writer and the helpers every sheet shares: header style, borders, widths.
// Only write_table throws (WorkbookError); the helpers throw nothing but std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Writes a data row straight to the file, its values (after the table's conversions) with their
// styles, one per column; gives false when the row must go into the sheet as usual instead.
// A row written so is gone from the sheet, as a row handed to rows_done is.
using PlainRows = std::function<bool(Sheet& sheet, int row, const std::vector<Value>& values,
                                     const std::vector<std::uint32_t>& styles)>;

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

// A table being written row by row, for a caller that has each row only when its own reading gets
// there (two tables filled from one reading). The sheet must stay where it is until the table is
// finished.
struct TableWriter {
  Sheet* sheet = nullptr;
  int n = 0;              // columns
  std::size_t count = 0;  // data rows announced
  std::size_t added = 0;  // data rows written so far
  int header_row = 0;
  int first_data = 0;
  RowsDone rows_done;
  std::optional<int> upper_col;
  std::vector<bool> text_only;  // by column
  std::uint32_t number_style = 0, other_style = 0;
  std::vector<bool> numeric;  // columns that hold a real number
  std::vector<double> sums;   // what each TOTAL cell computes
  std::vector<int> widths;
  int written_through = 0;            // rows handed to rows_done, which must not be touched again
  std::vector<Value> values;          // the row being filled
  std::vector<std::uint32_t> styles;  // its styles, once converted
  // When set, each data row is offered here first (see PlainRows); rows_done is still called
  // after every batch.
  PlainRows plain_rows;
};

// Writes the title and header rows of a table of count data rows from start_row; the arguments
// mean what they mean to write_table. Throws WorkbookError when the table would not fit in a sheet.
TableWriter start_table(Sheet& sheet, int start_row, const std::vector<std::string>& headers,
                        std::size_t count, const std::string& title, RowsDone rows_done = {},
                        std::optional<int> upper_col = std::nullopt,
                        std::vector<bool> text_only = {});

// The values of the next data row, one per header, all empty text: fill them, then add_row.
std::vector<Value>& next_row_values(TableWriter& table);

// Writes the filled values as the next data row (and hands a finished batch to rows_done). Throws
// WorkbookError for a row beyond the count announced.
void add_row(TableWriter& table);

// Writes the TOTAL row and the borders. Throws WorkbookError when fewer rows were added than
// announced.
TableResult finish_table(TableWriter& table);

// The shortest decimal text that reads back as x: ".0" on whole values, exponent form
// ("1e+16", "1e-05") below 0.0001 and from 1e16 in magnitude.
std::string shortest_decimal(double x);

// How many characters a value adds to its column's width; nullopt for absent (no widening).
std::optional<int> width_count(const Value& value);

}  // namespace form26as
