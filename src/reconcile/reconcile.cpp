// The reconciliation from end to end: deductors found, lines matched, rows, totals and checks.
#include "reconcile/reconcile.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "reconcile/matching.h"
#include "reconcile/outcome.h"
#include "reconcile/parties.h"
#include "reconcile/work.h"

namespace form26as {
namespace {

// tan_list and items_of must use this same test: a line that only items_of took for readable could
// have a TAN missing from the index, and at() would throw.
bool readable(const BooksLine& line) {
  return line.problem.empty() && line.date && line.tax;
}

// Every TAN a readable line of either side stands under, sorted, once each; and each TAN's place
// in that list.
struct Tans {
  std::vector<std::string> list;
  std::unordered_map<std::string_view, std::size_t> index;  // views into list
};

// The set holds views into the statement's lines and into ids; the list then makes its own copies.
Tans tan_list(const StatementSide& statement, const Books& books,
              const std::vector<Identity>& ids) {
  // A few thousand TANs under a few hundred thousand lines: gathered once each through a hash
  // set, then sorted, rather than sorting every line's copy.
  std::unordered_set<std::string_view> seen;
  // Statement TANs go in unfiltered, so the lookup in items_of finds one for every statement line.
  for (const StatementLine& line : statement.lines) seen.insert(line.tan);
  for (std::size_t i = 0; i < books.lines.size(); ++i)
    if (readable(books.lines[i]) && !ids[i].tan.empty()) seen.insert(ids[i].tan);
  Tans tans;
  tans.list.assign(seen.begin(), seen.end());
  std::sort(tans.list.begin(), tans.list.end());
  tans.index.reserve(tans.list.size());
  // Built only after sorting, because the keys are views into the list's strings. The list must
  // not be changed afterwards; moving the whole vector leaves the strings where they are.
  for (std::size_t k = 0; k < tans.list.size(); ++k) tans.index.emplace(tans.list[k], k);
  return tans;
}

std::vector<Item> items_of(const StatementSide& statement, const Books& books,
                           const std::vector<Identity>& ids, const Tans& tans) {
  std::vector<Item> items;
  items.reserve(statement.lines.size() + books.lines.size());
  for (std::size_t i = 0; i < statement.lines.size(); ++i) {
    const StatementLine& line = statement.lines[i];
    items.push_back({Side::statement, i, 0, tans.index.at(line.tan), line.quarter,
                     day_number(line.date), line.tax});
  }
  for (std::size_t i = 0; i < books.lines.size(); ++i) {
    const BooksLine& line = books.lines[i];
    Item item{Side::books, i};
    // An unreadable line still becomes an item, with its tax if it has one, so that it appears
    // among the outcomes and counts in the totals.
    if (!readable(line)) {
      item.tax = line.tax.value_or(0);
      settle(item, LineResult::unreadable);
    } else {
      // A statement line brings its own quarter, while a books line gets one from its date and the
      // start of the statement's financial year.
      item.quarter = quarter_of_month(line.date->year, line.date->month, statement.fy_start);
      item.day = day_number(line.date);
      item.tax = *line.tax;
      // Tested before the empty TAN, since an ambiguous identity has no TAN either and would
      // otherwise be reported as not found.
      if (ids[i].ambiguous)
        settle(item, LineResult::ambiguous_party);
      else if (ids[i].tan.empty())
        settle(item, LineResult::party_not_found);
      else
        item.tan = tans.index.at(ids[i].tan);
    }
    items.push_back(item);
  }
  return items;
}

// Used for the figures shown in a failed check, 12345 paise becoming 123.45; the comparison itself
// is made on whole paise.
double rupees(Paise p) {
  return static_cast<double>(p) / 100.0;
}

void total_and_check(Reconciliation& r, const StatementSide& statement, const Books& books) {
  // The sides' totals from the input itself, the results' from the lines given out: a line lost
  // or counted twice on the way shows as a failed check.
  for (const StatementLine& line : statement.lines) {
    ++r.statement.lines;
    r.statement.tax += line.tax;
  }
  for (const BooksLine& line : books.lines) {
    ++r.books.lines;
    r.books.tax += line.tax.value_or(0);
  }
  // Indexed by the numeric value of the result, so those values must run from 0 to LINE_RESULTS -
  // 1.
  std::array<ResultTotal, LINE_RESULTS> by_result{};
  for (const LineOutcome& line : r.lines) {
    ResultTotal& t = by_result[static_cast<std::size_t>(line.result)];
    SideTotal& side = line.side == Side::statement ? t.statement : t.books;
    ++side.lines;
    side.tax += line.tax;
  }
  SideTotal statement_sum, books_sum;
  for (std::size_t k = 0; k < LINE_RESULTS; ++k) {
    ResultTotal& t = by_result[k];
    t.result = static_cast<LineResult>(k);
    statement_sum.tax += t.statement.tax;
    books_sum.tax += t.books.tax;
    // Results without lines are left out of the report, though the sums above run over every slot.
    if (t.statement.lines > 0 || t.books.lines > 0) r.results.push_back(t);
  }

  const std::string part(CHECKS_PART);
  auto check = [&](std::string what, Paise total, Paise read) {
    record_check(
        r.checks, total == read,
        CheckFailure{part, "", std::nullopt, std::move(what), rupees(total), rupees(read)});
  };
  check("Statement side: tax over all results", r.statement.tax, statement_sum.tax);
  check("Books side: tax over all results", r.books.tax, books_sum.tax);
  // This one compares the parsed lines with the deposited figure the statement side carries, not
  // with the outcomes.
  check("Statement side: TDS / TCS deposited in the credit parts", statement.deposited,
        r.statement.tax);
  // Each unreadable books line adds a failed check of its own, with the line's own problem text
  // where it has one.
  for (const BooksLine& line : books.lines) {
    if (readable(line)) continue;
    std::string why = line.problem.empty() ? "its date or tax cannot be read" : line.problem;
    record_check(r.checks, false,
                 CheckFailure{part, line.party, std::nullopt,
                              books_source(books.file, line.row) + ": " + why});
  }
}

}  // namespace

// The statement is taken by value because line_outcomes moves the texts out of its lines.
Reconciliation reconcile(StatementSide statement, const Books& books,
                         const std::vector<MapEntry>& map, Paise tolerance) {
  // A negative tolerance becomes 0, which means exact matching.
  tolerance = std::max<Paise>(tolerance, 0);
  const std::vector<Identity> ids = identify(statement.lines, books, map);
  const Tans tans = tan_list(statement, books, ids);
  std::vector<Item> items = items_of(statement, books, ids, tans);
  // Must come before the matching, which orders lines and breaks ties by rank.
  rank_items(items, statement.lines, books);

  // One counter serves all the steps, so its final value is the number of groups that
  // line_outcomes sizes its tables by.
  Groups groups;
  // Each side's reversals are cancelled first, so that a line and its own reversal are not paired
  // with lines of the other side.
  cancel_reversals(items, Side::statement, groups);
  cancel_reversals(items, Side::books, groups);
  match_one_to_one(items, tans.list.size(), tolerance, groups);
  settle_totals(items, tans.list.size(), tolerance, groups);

  Reconciliation r;
  r.books_file = books.file;
  r.tolerance = tolerance;
  r.skipped_rows = books.skipped_rows;
  // Holds references only, so the statement, the books and the locals named here must outlive it.
  const Settled settled{statement, books, ids, tans.list, items, groups.next, tolerance};
  std::vector<std::size_t> row_of;
  // Has to run before line_outcomes, which needs row_of filled and empties the texts of the
  // statement's lines.
  r.deductors = deductor_rows(settled, row_of);
  r.lines = line_outcomes(settled, row_of, statement.lines);  // takes the lines' texts
  // Runs after the texts are gone, which works because it reads only the numbers of the
  // statement's lines.
  total_and_check(r, statement, books);
  return r;
}

}  // namespace form26as
