/*
 * Numbers a part's rows and fills in its totals, working in whole paise so that no rounding creeps
 * in. add_up picks the cells to sum by the part's numeral, and the helpers read text with paise
 * and write it back with rupees. Totals are built from the inside out, since each level reads
 * cells the level below has just written.
 */
#include "statement_gen/part_totals.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace form26as::gen {

namespace {

using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;  // {into, from}, 0-based cells

// Grows a short row with empty cells. The reference holds only until the same row grows again.
std::string& cell(Row& row, std::size_t i) {
  if (row.size() <= i) row.resize(i + 1);
  return row[i];
}

// party[into] = the sum over the party's transactions of txn[from], for each pair.
void sum_transactions(Party& party, const Pairs& pairs) {
  for (const auto& [into, from] : pairs) {
    long long sum = 0;
    // A missing amount cell becomes "", which paise rejects; a party without transactions gets
    // "0.00".
    for (Row& t : party.txns) sum += paise(cell(t, from));
    cell(party.cells, into) = rupees(sum);
  }
}

// The Gross Total row: the sums of the parties' cells, in order.
void sum_parties(PartSection& part, const std::vector<std::size_t>& columns) {
  part.gross.clear();
  for (std::size_t col : columns) {
    long long sum = 0;
    for (Party& p : part.parties) sum += paise(cell(p.cells, col));
    part.gross.push_back(rupees(sum));
  }
}

// row[into] = the sum of row[from..to].
void sum_across(Row& row, std::size_t into, std::size_t from, std::size_t to) {
  long long sum = 0;
  for (std::size_t i = from; i <= to; ++i) sum += paise(cell(row, i));
  cell(row, into) = rupees(sum);
}

}  // namespace

// The sign is applied last, so "-0.50" gives -50. Grouping commas are rejected, as are "12.5" and
// ".50".
long long paise(const std::string& amount) {
  std::size_t i = 0;
  const bool negative = !amount.empty() && amount[0] == '-';
  if (negative) ++i;
  long long rupee = 0, paisa = 0;
  std::size_t digits = 0;
  for (; i < amount.size() && amount[i] >= '0' && amount[i] <= '9'; ++i, ++digits)
    rupee = rupee * 10 + (amount[i] - '0');
  if (i < amount.size() && amount[i] == '.') {
    // The length test comes first and keeps the two digit reads inside the string.
    if (i + 3 != amount.size() || !std::isdigit(static_cast<unsigned char>(amount[i + 1])) ||
        !std::isdigit(static_cast<unsigned char>(amount[i + 2])))
      throw ShapeError("not an amount with two decimals: \"" + amount + "\"");
    paisa = (amount[i + 1] - '0') * 10 + (amount[i + 2] - '0');
    i += 3;
  }
  if (!digits || i != amount.size()) throw ShapeError("not an amount: \"" + amount + "\"");
  const long long v = rupee * 100 + paisa;
  return negative ? -v : v;
}

std::string rupees(long long p) {
  // The sign is printed separately because -50 / 100 is 0 and would lose it; -50 gives "-0.50".
  const long long a = p < 0 ? -p : p;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", p < 0 ? "-" : "", a / 100, a % 100);
  return buf;
}

void add_up(PartSection& part) {
  const std::string& n = part.numeral;
  for (std::size_t i = 0; i < part.parties.size(); ++i) {
    Party& p = part.parties[i];
    // Serials overwrite cell 0 before the numeral is checked, so they are changed even when add_up
    // then throws.
    cell(p.cells, 0) = std::to_string(i + 1);
    for (std::size_t t = 0; t < p.txns.size(); ++t) cell(p.txns[t], 0) = std::to_string(t + 1);
  }
  for (std::size_t r = 0; r < part.rows.size(); ++r) cell(part.rows[r], 0) = std::to_string(r + 1);

  if (n == "A" || n == "B" || n == "I" || n == "VI") {
    for (Party& p : part.parties) sum_transactions(p, {{3, 6}, {4, 7}, {5, 8}});
  } else if (n == "A1") {
    for (Party& p : part.parties) sum_transactions(p, {{3, 5}, {4, 6}, {5, 7}});
  } else if (n == "A2" || n == "IV") {
    const std::size_t shift = n == "IV" ? 1 : 0;  // the numbered part's Section column
    for (Party& p : part.parties) sum_transactions(p, {{6, 6 + shift}});
    // Must follow the transaction sums, which fill cell 6. Cell 5 is not computed here and has to
    // hold an amount already.
    sum_parties(part, {5, 6});
  } else if (n == "F" || n == "VIII") {
    const std::size_t shift = n == "VIII" ? 1 : 0;
    for (Party& p : part.parties) sum_transactions(p, {{6, 6 + shift}, {7, 7 + shift}});
    sum_parties(part, {5, 6, 7});
  } else if (n == "G") {
    for (Party& year : part.parties) {
      // Each TAN row's total in cell 8 has to exist before the year sums that column.
      for (Row& t : year.txns) sum_across(t, 8, 2, 7);
      sum_transactions(year, {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}});
    }
  } else if (n == "C") {
    for (Row& r : part.rows) sum_across(r, 9, 3, 8);
  } else if (n != "D" && n != "E" && n != "H") {
    // Parts II, III, V, VII, IX and X also end here.
    throw ShapeError("add_up: part \"" + n + "\" has no sums to fill in");
  }
}

}  // namespace form26as::gen
