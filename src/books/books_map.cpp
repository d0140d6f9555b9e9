// The map of party names to TANs: two columns, with or without a header row.
#include <map>

#include "books/books.h"
#include "books/cell_values.h"
#include "books/columns.h"
#include "books/load_table.h"
#include "text/text.h"

namespace form26as {
namespace {

bool holds_tan(const Cell& cell) {
  return cell.kind == Cell::Kind::text && !tan_or_pan(cell.text).empty();
}

bool has_tan(const TableRow& row) {
  for (const Cell& cell : row.cells) {
    if (holds_tan(cell)) return true;
  }
  return false;
}

// The column in which most cells of rows [from, end) read as a TAN or PAN (the first of equals),
// or nullopt when none does; skip is a column not to choose.
std::optional<std::size_t> likeliest_column(const Table& table, std::size_t from, bool tans,
                                            std::optional<std::size_t> skip) {
  std::map<std::size_t, std::size_t> counts;
  for (std::size_t i = from; i < table.rows.size(); ++i) {
    for (const Cell& cell : table.rows[i].cells) {
      if (cell.column != skip && (tans ? holds_tan(cell) : !holds_tan(cell))) ++counts[cell.column];
    }
  }
  std::optional<std::size_t> best;
  for (const auto& [column, count] : counts) {
    if (!best || count > counts[*best]) best = column;
  }
  return best;
}

}  // namespace

std::vector<MapEntry> read_books_map(const std::string& path) {
  const SourceFile source = load_source(path);
  const auto score = [](const Table& prefix) -> std::optional<std::size_t> {
    std::size_t rows = 0;
    for (const TableRow& row : prefix.rows) rows += row.cells.size() >= 2 && has_tan(row);
    if (rows == 0) return std::nullopt;
    return rows;
  };
  const Table table = load_table(source, std::nullopt, score);
  std::size_t first = 0;
  while (first < table.rows.size() && table.rows[first].cells.empty()) ++first;
  // A first row without any TAN or PAN is a header row: it may name the columns.
  RoleColumns named{};
  std::size_t data = first;
  if (first < table.rows.size() && !has_tan(table.rows[first])) {
    named = name_columns(table.rows[first], {});
    data = first + 1;
  }
  std::optional<std::size_t> tan_column = named[static_cast<std::size_t>(Role::tan)];
  if (!tan_column) tan_column = likeliest_column(table, data, true, std::nullopt);
  if (!tan_column) {
    fail_file(path,
              "has no column of TANs. A map has two columns: the party's name as the books write "
              "it, and its deductor's TAN (or PAN).");
  }
  std::optional<std::size_t> party_column = named[static_cast<std::size_t>(Role::party)];
  if (!party_column) party_column = likeliest_column(table, data, false, tan_column);
  std::vector<MapEntry> entries;
  for (std::size_t i = data; i < table.rows.size(); ++i) {
    const TableRow& row = table.rows[i];
    if (row.cells.empty()) continue;
    const Cell* party = party_column ? cell_at(row, *party_column) : nullptr;
    const Cell* tan = cell_at(row, *tan_column);
    const std::string where = "row " + std::to_string(row.number) + ": ";
    if (!party || party->kind != Cell::Kind::text) {
      fail_file(path, where +
                          "has no party name. Give the party's name as the books write it, "
                          "or remove the row.");
    }
    const std::string code = tan && holds_tan(*tan) ? tan_or_pan(tan->text) : "";
    if (code.empty()) {
      fail_file(path, where + "\"" + (tan ? tan->text : std::string()) +
                          "\" is not a TAN or PAN. Correct it, or remove the row.");
    }
    entries.push_back(MapEntry{std::string(trim(party->text)), code, row.number});
  }
  if (entries.empty()) {
    fail_file(path, "has no rows of party names and TANs. Give one party and its TAN per row.");
  }
  return entries;
}

}  // namespace form26as
