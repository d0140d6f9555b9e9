// The rows of a sheet or a text file as the three formats give them, before any column has a
// meaning: what read_books and read_books_map work on.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "books/books.h"

namespace form26as {

// One non-empty cell. Text cells hold their text; number cells their value (and the number as
// text, for messages); date cells their date (and the date as the file shows it, for messages).
struct Cell {
  enum class Kind { text, number, date };
  std::size_t column = 0;  // 0-based
  Kind kind = Kind::text;
  std::string text;
  double number = 0;
  Date date;
};

// A row: its 1-based number in the file (text: the line on which its record starts) and its
// non-empty cells in column order. A row without cells is blank.
struct TableRow {
  std::size_t number = 0;
  std::vector<Cell> cells;
};

// The cell of a row in a column, or nullptr when that cell is empty. Linear in the row's cells.
const Cell* cell_at(const TableRow& row, std::size_t column);

// A sheet or file read whole: its rows in order, and where it came from.
struct Table {
  std::string file;  // the path as given, for messages
  BooksFormat format = BooksFormat::text;
  std::vector<TableRow> rows;
};

}  // namespace form26as
