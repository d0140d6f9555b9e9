// Reading a books file: its table, its header row, its lines.
#include <algorithm>

#include "books/books.h"
#include "books/columns.h"
#include "books/load_table.h"
#include "books/rows.h"

namespace form26as {
namespace {

// The number of fields a row splits into, empty ones between others included.
std::size_t fields(const TableRow& row) {
  return row.cells.empty() ? 0 : row.cells.back().column + 1;
}

}  // namespace

Books read_books(const std::string& path, const BooksOptions& options) {
  const SourceFile source = load_source(path);
  // A delimiter that finds the header row scores above any that does not; among those that do,
  // the one splitting the header row into the most fields; among those that do not, the one
  // whose likeliest row names the most columns (so the failure shows that row).
  const auto score = [&](const Table& prefix) -> std::optional<std::size_t> {
    const HeaderSearch search = find_header(prefix, options.columns);
    if (search.header)
      return 1'000'000 + std::min<std::size_t>(fields(prefix.rows[*search.header]), 999);
    if (search.likeliest_roles == 0) return std::nullopt;
    return search.likeliest_roles * 1000 +
           std::min<std::size_t>(fields(prefix.rows[search.likeliest]), 999);
  };
  const Table table = load_table(source, options.sheet, score);
  const HeaderSearch search = find_header(table, options.columns);
  if (!search.header) fail_no_header(table, search, options.columns);
  Books books;
  books.file = path;
  books.format = source.format;
  books.header_row = table.rows[*search.header].number;
  read_lines(table, *search.header, search.columns, books);
  return books;
}

}  // namespace form26as
