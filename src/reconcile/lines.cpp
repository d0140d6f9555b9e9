// The Reconciliation Lines sheet's rows, in content order, with their match numbers.
#include <algorithm>
#include <tuple>
#include <utility>

#include "reconcile/outcome.h"

namespace form26as {
namespace {

// Where a line stands: its deductor's row, its group's lead (date, side, rank), then its own
// side and rank.
using Place = std::tuple<std::size_t, std::int64_t, Side, std::size_t, Side, std::size_t>;

// The key is the last two fields of Place, so the line that leads its group is also the first of
// that group's lines in the sheet.
bool leads(const Item& a, const Item& b) {
  return std::tie(a.side, a.rank) < std::tie(b.side, b.rank);
}

// Moves the texts out and copies the numbers, so it may run only once per statement line. The
// result and the match number are left to line_outcomes.
void statement_outcome(StatementLine& line, LineOutcome& out) {
  out.side = Side::statement;
  out.tan = std::move(line.tan);
  out.name = std::move(line.name);
  out.date = line.date;
  out.quarter = line.quarter;
  out.section = std::move(line.section);
  out.amount = line.amount;
  out.tax = line.tax;
  out.status = std::move(line.status);
  out.source = std::move(line.source);
}

void books_outcome(const BooksLine& line, const Identity& id, Quarter quarter,
                   const std::string& file_name, LineOutcome& out) {
  out.side = Side::books;
  out.tan = id.tan;
  out.name = line.party;
  out.date = line.date;
  out.quarter = quarter;
  out.section = line.section;
  out.amount = line.amount;
  // A tax that was not read counts as 0 here, as it does in items_of and total_and_check, which
  // keeps the books totals equal on both sides of the check.
  out.tax = line.tax.value_or(0);
  out.source = books_source_in(file_name, line.row);
  out.candidates = id.candidates;
}

}  // namespace

std::vector<LineOutcome> line_outcomes(const Settled& s, const std::vector<std::size_t>& row_of,
                                       std::vector<StatementLine>& statement_lines) {
  const std::vector<Item>& items = s.items;
  // Per group, the index in items of its leading line; NONE until a first member is seen.
  std::vector<std::size_t> lead(s.groups, NONE);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::size_t g = items[i].group;
    if (g != NONE && (lead[g] == NONE || leads(items[i], items[lead[g]]))) lead[g] = i;
  }
  // The members of a group share the first four fields through their lead, so sorting keeps them
  // side by side even when their own dates differ.
  std::vector<Place> places(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    // A line without a group is its own lead and sorts by its own date.
    const Item& first = item.group == NONE ? item : items[lead[item.group]];
    // Unreadable books lines come last, by row, whatever their date.
    const std::int64_t day = row_of[i] == NONE ? 0 : first.day;
    places[i] = {row_of[i], day, first.side, first.rank, item.side, item.rank};
  }
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });

  // 0 means not numbered yet. Groups were handed out in matching order and are renumbered by first
  // appearance: if group 7 comes up first and group 2 next, they become 1 and 2.
  std::vector<std::size_t> number(s.groups, 0);
  std::size_t numbered = 0;
  const std::string file_name = books_file_name(s.books.file);
  std::vector<LineOutcome> out(items.size());
  // The order holds each item index once, so each statement line is moved from once only.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Item& item = items[order[k]];
    LineOutcome& line = out[k];
    if (item.side == Side::statement)
      statement_outcome(statement_lines[item.index], line);
    else
      books_outcome(s.books.lines[item.index], s.ids[item.index], item.quarter, file_name, line);
    line.result = item.result;
    if (item.group != NONE) {
      if (number[item.group] == 0) number[item.group] = ++numbered;
      line.match = number[item.group];
    }
  }
  return out;
}

}  // namespace form26as
