// The rows below a books file's header row, read into lines.
#pragma once

#include "books/books.h"
#include "books/columns.h"
#include "books/table.h"

namespace form26as {

// Reads every row of table after rows[header] with the header's columns into books: blank rows
// and balance or total rows are counted in skipped_rows; every other row becomes a line, with
// problem set when its date or tax cannot be read. Throws std::bad_alloc only. Linear.
void read_lines(const Table& table, std::size_t header, const RoleColumns& columns, Books& books);

}  // namespace form26as
