// A row of the books into a line: each cell read by its column's role, and the rows a ledger
// adds around its entries (balances, totals) passed over.
#include "books/rows.h"

#include <array>
#include <string_view>

#include "books/cell_values.h"
#include "text/text.h"

namespace form26as {
namespace {

const Cell* cell_for(const TableRow& row, const RoleColumns& columns, Role role) {
  const auto& column = columns[static_cast<std::size_t>(role)];
  return column ? cell_at(row, *column) : nullptr;
}

std::string text_of(const Cell* cell) {
  if (!cell) return {};
  if (cell->kind == Cell::Kind::number) return number_text(cell->number);
  return std::string(trim(cell->text));
}

// Whether a party cell reads as a ledger's own row: a balance, a total, a carried sum.
bool is_balance_row(std::string_view party) {
  static constexpr std::array<std::string_view, 6> WORDS = {"opening balance", "closing balance",
                                                            "total",           "grand total",
                                                            "carried over",    "brought forward"};
  // Folding case goes through ICU: look only at short texts that may be one of the words.
  const std::string_view trimmed = trim(party);
  if (trimmed.size() > 32 || trimmed.empty() ||
      std::string_view("ocgtbOCGTB").find(trimmed.front()) == std::string_view::npos) {
    return false;
  }
  const std::string name = normalise_header(trimmed);
  for (const std::string_view word : WORDS) {
    if (name == word) return true;
  }
  return false;
}

std::optional<Date> date_of(const Cell* cell, std::string& problem) {
  if (!cell) {
    problem = "no date";
    return std::nullopt;
  }
  if (cell->kind == Cell::Kind::date) return cell->date;
  std::optional<Date> date;
  if (cell->kind == Cell::Kind::text) date = parse_date(cell->text);
  if (!date) problem = "date \"" + text_of(cell) + "\" is not a date";
  return date;
}

// An amount cell's paise: nullopt when the cell is empty (readable stays true) or when it does
// not read as an amount (readable false).
std::optional<Paise> amount_of(const Cell* cell, bool& readable) {
  readable = true;
  if (!cell) return std::nullopt;
  std::optional<Paise> paise;
  if (cell->kind == Cell::Kind::number) paise = number_paise(cell->number);
  if (cell->kind == Cell::Kind::text) paise = parse_amount(cell->text);
  readable = paise.has_value();
  return paise;
}

void add_problem(std::string& problem, const std::string& what) {
  if (what.empty()) return;
  problem += (problem.empty() ? "" : "; ") + what;
}

std::optional<Paise> tax_of(const TableRow& row, const RoleColumns& columns, std::string& problem) {
  bool readable = true;
  if (columns[static_cast<std::size_t>(Role::tds)]) {
    const Cell* cell = cell_for(row, columns, Role::tds);
    const std::optional<Paise> tds = amount_of(cell, readable);
    if (!cell) problem = "no TDS";
    if (!readable) problem = "TDS \"" + text_of(cell) + "\" is not an amount";
    return tds;
  }
  const Cell* debit_cell = cell_for(row, columns, Role::debit);
  const Cell* credit_cell = cell_for(row, columns, Role::credit);
  if (!debit_cell && !credit_cell) {
    problem = "no debit or credit";
    return std::nullopt;
  }
  const std::optional<Paise> debit = amount_of(debit_cell, readable);
  if (!readable) problem = "debit \"" + text_of(debit_cell) + "\" is not an amount";
  const std::optional<Paise> credit = amount_of(credit_cell, readable);
  if (!readable) add_problem(problem, "credit \"" + text_of(credit_cell) + "\" is not an amount");
  if (!problem.empty()) return std::nullopt;
  return debit.value_or(0) - credit.value_or(0);
}

}  // namespace

const Cell* cell_at(const TableRow& row, std::size_t column) {
  for (const Cell& cell : row.cells) {
    if (cell.column == column) return &cell;
    if (cell.column > column) break;
  }
  return nullptr;
}

void read_lines(const Table& table, std::size_t header, const RoleColumns& columns, Books& books) {
  const bool has_party = columns[static_cast<std::size_t>(Role::party)].has_value();
  // At most a line a row: room for them all at once, not grown (and copied) a dozen times.
  if (table.rows.size() > header + 1)
    books.lines.reserve(books.lines.size() + table.rows.size() - header - 1);
  for (std::size_t i = header + 1; i < table.rows.size(); ++i) {
    const TableRow& row = table.rows[i];
    if (row.cells.empty()) {
      ++books.skipped_rows;
      continue;
    }
    const Cell* party = has_party ? cell_for(row, columns, Role::party) : &row.cells.front();
    if (party && party->kind == Cell::Kind::text && is_balance_row(party->text)) {
      ++books.skipped_rows;
      continue;
    }
    BooksLine line;
    line.row = row.number;
    if (has_party) line.party = text_of(party);
    line.section = text_of(cell_for(row, columns, Role::section));
    if (const Cell* tan = cell_for(row, columns, Role::tan); tan && tan->kind == Cell::Kind::text) {
      line.tan = tan_or_pan(tan->text);
    }
    std::string date_problem, tax_problem;
    line.date = date_of(cell_for(row, columns, Role::date), date_problem);
    line.tax = tax_of(row, columns, tax_problem);
    add_problem(line.problem, date_problem);
    add_problem(line.problem, tax_problem);
    if (columns[static_cast<std::size_t>(Role::amount)]) {
      bool readable = true;
      line.amount = amount_of(cell_for(row, columns, Role::amount), readable);
    }
    books.lines.push_back(std::move(line));
  }
}

}  // namespace form26as
