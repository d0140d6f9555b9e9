// Hand-built sides for the reconciliation's tests: statement lines and books lines in a line
// each, dates written "2024-05-10", taxes in paise, the financial year 2024-25.
#pragma once

#include <string>
#include <vector>

#include "reconcile/reconcile.h"

namespace form26as::test {

inline constexpr int FY = 2024;

inline Date day(const std::string& iso) {
  return {std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2))};
}

// A statement line of a TAN; its place is Part I, party `party`, Sr. No. `sr`.
inline StatementLine stmt(const std::string& tan, const std::string& date, Paise tax, int party = 1,
                          int sr = 1, const std::string& status = "F",
                          const std::string& name = "") {
  StatementLine l;
  l.tan = tan;
  l.name = name.empty() ? "DEDUCTOR " + tan : name;
  l.date = day(date);
  l.quarter = quarter_of_month(l.date->year, l.date->month, FY);
  l.section = "194C";
  l.amount = tax * 10;
  l.tax = tax;
  l.status = status;
  l.party_sr = party;
  l.sr = sr;
  l.source = "Part I, party " + std::to_string(party) + ", Sr. No. " + std::to_string(sr);
  return l;
}

// A readable books line on a row, with its own TAN or (tan "") only a party name.
inline BooksLine book(std::size_t row, const std::string& tan, const std::string& date, Paise tax,
                      const std::string& party = "") {
  BooksLine l;
  l.row = row;
  l.tan = tan;
  l.party = party;
  l.date = day(date);
  l.section = "194C";
  l.tax = tax;
  return l;
}

inline StatementSide side_of(std::vector<StatementLine> lines) {
  StatementSide side = start_statement_side(NUMBERED, FY);
  for (const StatementLine& l : lines) side.deposited += l.tax;
  side.lines = std::move(lines);
  return side;
}

inline Books books_of(std::vector<BooksLine> lines) {
  Books b;
  b.file = "/home/firm/ledger.csv";
  b.lines = std::move(lines);
  return b;
}

// The outcome of the line at a source ("Part I, party 1, Sr. No. 1", "ledger.csv row 3").
inline const LineOutcome& line_at(const Reconciliation& r, const std::string& source) {
  for (const LineOutcome& l : r.lines)
    if (l.source == source) return l;
  throw std::runtime_error("no line " + source);
}

inline const DeductorRow& row_of(const Reconciliation& r, const std::string& tan_or_party) {
  for (const DeductorRow& d : r.deductors)
    if (d.tan == tan_or_party || (d.tan.empty() && d.party == tan_or_party)) return d;
  throw std::runtime_error("no deductor row " + tan_or_party);
}

}  // namespace form26as::test
