// Rows of a streamed sheet written into the library's temporary file of the sheet in the
// library's place, byte for byte as it would write them (row_xml.h), several times faster.
//
// In constant-memory mode libxlsxwriter holds one row at a time and prints it to the sheet's
// temporary file once a later row is touched; what it keeps besides is the sheet's dimensions
// (the used range it writes at the top of the sheet). Rows written here go to that file after the
// row the library still holds, and widen the dimensions as the library's own writes would, so
// rows written either way may follow each other in any mix. A row is written here only when the
// library would write it from nothing but its cells: no height, format or merge of its own, and
// every cell's format with its place in the workbook's style list fixed already (the library
// fixes that place when it first prints a cell of the format, so a row here never moves it).
// A row that does not qualify goes through the library, after flush_direct_rows.
//
// Use from one thread per sheet; rows in ascending order, each after the rows the library has
// been given. Nothing here throws but std::bad_alloc: a failed write to the file is recorded by
// the file itself (book_files.h), for the caller to check.
#pragma once

#include <xlsxwriter.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace form26as {

struct DirectRows {
  lxw_worksheet* worksheet = nullptr;
  std::string xml;                   // rows made, not yet in the file
  std::vector<std::string> letters;  // column letters by 0-based column, made on first use
  std::string ref;                   // the reference of the cell being made
  std::string row_digits;            // the row's number, written once for all its cells
  std::size_t row_start = 0;         // where the row being made starts in xml
  int row = 0;                       // the row being made, 1-based
  bool any_cell = false;             // whether it has a cell yet
  lxw_col_t first_col = 0, last_col = 0;
  std::size_t written = 0;  // rows ended so far
};

// Starts writing rows of worksheet (a sheet of a book opened in constant-memory mode).
DirectRows start_direct_rows(lxw_worksheet* worksheet);

// The style index a cell of col (1-based) with format (null for none) gets in the file, or -1
// when the library would look it up or give it a place only when it prints the cell (a format
// not used yet, one like an earlier one, a column with a format of its own): such a cell's row
// must go through the library.
int fixed_style(const DirectRows& rows, int col, const lxw_format* format);

// Starts row (1-based) in the buffer.
void begin_direct_row(DirectRows& rows, int row);

// Cells of the row begun, left to right; col 1-based, style from fixed_style. The text is what
// the library would be given (through xlsx_text), cut at its first NUL as the library reads it,
// and not empty (the library writes an empty text as a blank cell when it has a format, and
// nothing otherwise).
void direct_text(DirectRows& rows, int col, int style, std::string_view text);
void direct_number(DirectRows& rows, int col, int style, double x);  // x finite
void direct_blank(DirectRows& rows, int col, int style);
// A cell of the workbook's shared string number index (the library's own list of strings).
void direct_shared(DirectRows& rows, int col, int style, std::uint32_t index);

// Ends the row begun: it stays in the buffer and widens the sheet's dimensions; a row without any
// cell leaves nothing, as in the library.
void end_direct_row(DirectRows& rows);

// Takes the row begun back out of the buffer: it goes through the library instead.
void drop_direct_row(DirectRows& rows);

// Writes the buffered rows to the sheet's file, after the row the library still holds (printed
// first). Call it before the library is given any later row, and before the sheet is finished.
void flush_direct_rows(DirectRows& rows);

}  // namespace form26as
