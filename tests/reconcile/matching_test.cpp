// Every line result and every deductor status on one hand-built pair of sides, with the totals
// to the paisa, the content order of the lines and the checks; then the tolerance's edges.
#include <gtest/gtest.h>

#include <utility>

#include "sides.h"

using namespace form26as;
using namespace form26as::test;

namespace {

// Runs reconcile on small in-memory sides and compares the returned Reconciliation with figures
// worked out by hand. The builder gives each TAN or party its own situation, so a single run
// yields ten line results, and the first test reads that run from the outside in: totals, sums per
// result, deductor rows, then line order and checks. Expected tables are compared by index, so
// their order is part of what is tested. The second test builds a fresh single-TAN pair for each
// case and moves the difference across the tolerance by one paisa.
Reconciliation every_result() {
  // CCCCC's 30000 and 20000 are each far from its one books line of 50000 but add up to it.
  // GGGGG's 10000 and -10000 cancel, which leaves its 90000 to match. The "U" on EEEEE and the "P"
  // on HHHHH are what later show up in not_final.
  StatementSide side = side_of({
      stmt("AAAAA1111A", "2024-05-10", 100000, 1, 1),
      stmt("BBBBB2222B", "2024-06-20", 50000, 2, 1),
      stmt("CCCCC3333C", "2024-08-01", 30000, 3, 1),
      stmt("CCCCC3333C", "2024-08-15", 20000, 3, 2),
      stmt("DDDDD4444D", "2024-10-10", 70000, 4, 1),
      stmt("EEEEE5555E", "2024-11-11", 40000, 5, 1, "U"),
      stmt("GGGGG7777G", "2024-07-01", 10000, 7, 1),
      stmt("GGGGG7777G", "2024-07-05", -10000, 7, 2),
      stmt("GGGGG7777G", "2025-01-15", 90000, 7, 3),
      stmt("HHHHH8888H", "2025-02-01", 10000, 8, 1, "P"),
      stmt("JJJJJ1111J", "2024-09-09", 5000, 9, 1, "F", "SAHYADRI BANK"),
      stmt("KKKKK2222K", "2024-09-09", 6000, 10, 1, "F", "Sahyadri Bank"),
      stmt("LLLLL3333L", "2025-03-01", 8000, 11, 1, "F", "Kaveri Software Pvt Ltd"),
      stmt("MMMMM4444M", "2024-06-02", 12000, 12, 1, "F", "GANGA MOTORS LIMITED"),
  });
  // book() would set a date, so this line is filled in by hand: its date stays unset and problem
  // holds the reason.
  BooksLine unreadable;
  unreadable.row = 13;
  unreadable.party = "Narmada Works";
  unreadable.tax = 1234;
  unreadable.problem = "the date \"31-02-2024\" cannot be read";
  // Rows 11, 12, 14 and 15 have only a party name: it fits two deductors, none, one once both
  // names are normalised, and one through the map.
  Books books = books_of({
      book(2, "AAAAA1111A", "2024-05-12", 100050),
      book(3, "BBBBB2222B", "2024-07-05", 50000),
      book(4, "CCCCC3333C", "2024-08-20", 50000),
      book(5, "DDDDD4444D", "2024-10-12", 65000),
      book(6, "FFFFF6666F", "2024-12-01", 25000),
      book(7, "GGGGG7777G", "2025-01-16", 90000),
      book(8, "GGGGG7777G", "2024-04-01", 6000),
      book(9, "GGGGG7777G", "2024-04-02", -6000),
      book(10, "HHHHH8888H", "2025-02-01", 30000),
      book(11, "", "2024-09-10", 5000, "Sahyadri Bank"),
      book(12, "", "2024-09-10", 7000, "Unknown Traders"),
      unreadable,
      book(14, "", "2025-03-03", 8000, "M/s. KAVERI SOFTWARE PRIVATE LIMITED"),
      book(15, "", "2024-06-01", 12000, "Ganga Motors"),
  });
  books.skipped_rows = 3;
  // Row 15 needs the map entry: normalised, "ganga motors" is not "ganga motors limited", so the
  // name alone would not lead to MMMMM. The tolerance of 100 paise lets AAAAA's 100000 match
  // 100050.
  return reconcile(std::move(side), books, {{"GANGA MOTORS", "MMMMM4444M", 2}}, 100);
}

}  // namespace

TEST(Reconcile, GivesEveryResultAndStatusWithTheirSumsToThePaisa) {
  const Reconciliation r = every_result();
  EXPECT_EQ(r.books_file, "/home/firm/ledger.csv");
  EXPECT_EQ(r.skipped_rows, 3u);
  EXPECT_EQ(r.statement.lines, 14);
  EXPECT_EQ(r.statement.tax, 441000);
  EXPECT_EQ(r.books.lines, 14);
  // The total takes in the unreadable row's 1234; the reversed 6000 and -6000 add two lines but no
  // tax.
  EXPECT_EQ(r.books.tax, 443284);

  struct Want {
    LineResult result;
    std::int64_t statement_lines;
    Paise statement_tax;
    std::int64_t books_lines;
    Paise books_tax;
  };
  // Each input line falls under one result, so the columns add up to the totals above: 210000 +
  // 50000 + 50000 + 80000 + 51000 = 441000 for the statement. Matched is AAAAA, GGGGG, LLLLL and
  // MMMMM: 100000 + 90000 + 8000 + 12000. A result that no line of one side has still gets an
  // entry, with zeros for that side.
  const std::vector<Want> want = {
      {LineResult::matched, 4, 210000, 4, 210050},
      {LineResult::matched_other_quarter, 1, 50000, 1, 50000},
      {LineResult::matched_in_total, 2, 50000, 1, 50000},
      {LineResult::differs, 2, 80000, 2, 95000},
      {LineResult::only_in_statement, 3, 51000, 0, 0},
      {LineResult::only_in_books, 0, 0, 1, 25000},
      {LineResult::reversed, 2, 0, 2, 0},
      {LineResult::ambiguous_party, 0, 0, 1, 5000},
      {LineResult::party_not_found, 0, 0, 1, 7000},
      {LineResult::unreadable, 0, 0, 1, 1234},
  };
  // Stops the test on a wrong size, because the loop below indexes r.results by want's length.
  ASSERT_EQ(r.results.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const ResultTotal& got = r.results[i];
    SCOPED_TRACE(std::string(result_text(want[i].result)));
    EXPECT_EQ(got.result, want[i].result);
    EXPECT_EQ(got.statement.lines, want[i].statement_lines);
    EXPECT_EQ(got.statement.tax, want[i].statement_tax);
    EXPECT_EQ(got.books.lines, want[i].books_lines);
    EXPECT_EQ(got.books.tax, want[i].books_tax);
  }

  // The party is as the books write it, and is empty where the books lines carry their own TAN or
  // the deductor has none.
  struct Row {
    std::string tan, party;
    FoundBy found_by;
    Paise statement, books;
    DeductorStatus status;
  };
  // Rows with a TAN come first, in TAN order, then the parties left without one; the unreadable
  // line gets no row. GGGGG shows 90000 on both sides because its reversals net to zero, and AAAAA
  // is matched although it is 50 paise apart.
  const std::vector<Row> rows = {
      {"AAAAA1111A", "", FoundBy::tan, 100000, 100050, DeductorStatus::matched},
      {"BBBBB2222B", "", FoundBy::tan, 50000, 50000, DeductorStatus::matched_other_quarter},
      {"CCCCC3333C", "", FoundBy::tan, 50000, 50000, DeductorStatus::matched},
      {"DDDDD4444D", "", FoundBy::tan, 70000, 65000, DeductorStatus::excess_in_statement},
      {"EEEEE5555E", "", FoundBy::none, 40000, 0, DeductorStatus::only_in_statement},
      {"FFFFF6666F", "", FoundBy::tan, 0, 25000, DeductorStatus::only_in_books},
      {"GGGGG7777G", "", FoundBy::tan, 90000, 90000, DeductorStatus::matched},
      {"HHHHH8888H", "", FoundBy::tan, 10000, 30000, DeductorStatus::short_in_statement},
      {"JJJJJ1111J", "", FoundBy::none, 5000, 0, DeductorStatus::only_in_statement},
      {"KKKKK2222K", "", FoundBy::none, 6000, 0, DeductorStatus::only_in_statement},
      {"LLLLL3333L", "M/s. KAVERI SOFTWARE PRIVATE LIMITED", FoundBy::name, 8000, 8000,
       DeductorStatus::matched},
      {"MMMMM4444M", "Ganga Motors", FoundBy::map, 12000, 12000, DeductorStatus::matched},
      {"", "Sahyadri Bank", FoundBy::none, 0, 5000, DeductorStatus::ambiguous_party},
      {"", "Unknown Traders", FoundBy::none, 0, 7000, DeductorStatus::party_not_found},
  };
  ASSERT_EQ(r.deductors.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DeductorRow& got = r.deductors[i];
    SCOPED_TRACE(rows[i].tan + rows[i].party);
    EXPECT_EQ(got.tan, rows[i].tan);
    EXPECT_EQ(got.party, rows[i].party);
    EXPECT_EQ(got.found_by, rows[i].found_by);
    EXPECT_EQ(got.statement, rows[i].statement);
    EXPECT_EQ(got.books, rows[i].books);
    // The sign is statement minus books: DDDDD gives 5000 and HHHHH gives -20000, in line with
    // excess_in_statement and short_in_statement.
    EXPECT_EQ(got.difference, rows[i].statement - rows[i].books);
    EXPECT_EQ(got.status, rows[i].status);
  }
  // Tax on "U" and "P" lines counts as not final whether or not the books have it: EEEEE has no
  // books line, HHHHH has one. AAAAA's "F" line adds nothing.
  EXPECT_EQ(row_of(r, "EEEEE5555E").not_final, 40000);
  EXPECT_EQ(row_of(r, "EEEEE5555E").deductor, "DEDUCTOR EEEEE5555E");
  EXPECT_EQ(row_of(r, "HHHHH8888H").not_final, 10000);
  EXPECT_EQ(row_of(r, "AAAAA1111A").not_final, 0);
  // The difference per quarter: Q1 of statement, Q2 of books.
  const std::array<Paise, QUARTER_SLOTS> b_quarters = {50000, -50000, 0, 0, 0};
  // The slots add up to the row's difference of zero, yet still show that the tax lies in
  // different quarters.
  EXPECT_EQ(row_of(r, "BBBBB2222B").quarters, b_quarters);
  const std::array<Paise, QUARTER_SLOTS> h_quarters = {0, 0, 0, -20000, 0};
  EXPECT_EQ(row_of(r, "HHHHH8888H").quarters, h_quarters);
  // "SAHYADRI BANK" and "Sahyadri Bank" normalise to one name under two TANs, so both are offered
  // and neither is chosen.
  const std::vector<std::string> candidates = {"JJJJJ1111J", "KKKKK2222K"};
  EXPECT_EQ(row_of(r, "Sahyadri Bank").candidates, candidates);
  EXPECT_EQ(line_at(r, "ledger.csv row 11").candidates, candidates);
  // The row came without a TAN; the outcome carries the one found by name, since "Pvt Ltd" and
  // "PRIVATE LIMITED" normalise alike.
  EXPECT_EQ(line_at(r, "ledger.csv row 14").tan, "LLLLL3333L");

  // Content order: deductors in their rows' order, a match's lines together, numbered in turn;
  // unreadable lines last.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> order = {
      {"Part I, party 1, Sr. No. 1", 1},
      {"ledger.csv row 2", 1},
      {"Part I, party 2, Sr. No. 1", 2},
      {"ledger.csv row 3", 2},
      {"Part I, party 3, Sr. No. 1", 3},
      {"Part I, party 3, Sr. No. 2", 3},
      {"ledger.csv row 4", 3},
      {"Part I, party 4, Sr. No. 1", {}},
      {"ledger.csv row 5", {}},
      {"Part I, party 5, Sr. No. 1", {}},
      {"ledger.csv row 6", {}},
      {"ledger.csv row 8", 4},
      {"ledger.csv row 9", 4},
      {"Part I, party 7, Sr. No. 1", 5},
      {"Part I, party 7, Sr. No. 2", 5},
      {"Part I, party 7, Sr. No. 3", 6},
      {"ledger.csv row 7", 6},
      {"Part I, party 8, Sr. No. 1", {}},
      {"ledger.csv row 10", {}},
      {"Part I, party 9, Sr. No. 1", {}},
      {"Part I, party 10, Sr. No. 1", {}},
      {"Part I, party 11, Sr. No. 1", 7},
      {"ledger.csv row 14", 7},
      {"Part I, party 12, Sr. No. 1", 8},
      {"ledger.csv row 15", 8},
      {"ledger.csv row 11", {}},
      {"ledger.csv row 12", {}},
      {"ledger.csv row 13", {}},
  };
  ASSERT_EQ(r.lines.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(r.lines[i].source, order[i].first) << i;
    EXPECT_EQ(r.lines[i].match, order[i].second) << order[i].first;
  }
  EXPECT_EQ(line_at(r, "ledger.csv row 3").result, LineResult::matched_other_quarter);
  // A books line keeps the quarter of its own date, 5 July, not that of the June statement line it
  // matched.
  EXPECT_EQ(line_at(r, "ledger.csv row 3").quarter, Quarter::q2);
  EXPECT_EQ(line_at(r, "ledger.csv row 13").result, LineResult::unreadable);
  EXPECT_EQ(line_at(r, "ledger.csv row 13").tax, 1234);

  // The sums agree; the unreadable row fails a check of its own.
  EXPECT_EQ(r.checks.made, 4u);
  // An assertion that ends the test, as failures[0] is read next.
  ASSERT_EQ(r.checks.failed, 1u);
  EXPECT_EQ(r.checks.failures[0].part, CHECKS_PART);
  EXPECT_EQ(r.checks.failures[0].what, "ledger.csv row 13: the date \"31-02-2024\" cannot be read");
  EXPECT_EQ(r.checks.failures[0].party, "Narmada Works");
}

TEST(Reconcile, ComparesWithinTheToleranceInclusivelyToThePaisa) {
  // The two lists become the lines of one TAN, all dated in one quarter, so the amounts alone
  // decide the result.
  struct Case {
    const char* what;
    std::vector<Paise> statement, books;
    Paise tolerance;
    LineResult result;
    DeductorStatus status;
  };
  // A braced list such as {100000} makes a vector of one element, not of that length. In the
  // in-total cases neither 30000 nor 20000 is within 100 of the books line, so just their sum of
  // 50000 can match: 50100 is 100 away and passes, 50101 is 101 away and differs.
  const Case cases[] = {
      {"one to one, exactly at",
       {100000},
       {100100},
       100,
       LineResult::matched,
       DeductorStatus::matched},
      {"one to one, a paisa over",
       {100000},
       {100101},
       100,
       LineResult::differs,
       DeductorStatus::short_in_statement},
      {"one to one, a paisa over, statement higher",
       {100101},
       {100000},
       100,
       LineResult::differs,
       DeductorStatus::excess_in_statement},
      {"in total, exactly at",
       {30000, 20000},
       {50100},
       100,
       LineResult::matched_in_total,
       DeductorStatus::matched},
      {"in total, a paisa over",
       {30000, 20000},
       {50101},
       100,
       LineResult::differs,
       DeductorStatus::short_in_statement},
      {"no tolerance, equal", {100000}, {100000}, 0, LineResult::matched, DeductorStatus::matched},
      {"no tolerance, a paisa apart",
       {100000},
       {100001},
       0,
       LineResult::differs,
       DeductorStatus::short_in_statement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<StatementLine> s;
    // The running serial number gives each statement line its own source, which names it in a
    // failure message.
    for (std::size_t i = 0; i < c.statement.size(); ++i)
      s.push_back(stmt("AAAAA1111A", "2024-05-10", c.statement[i], 1, static_cast<int>(i) + 1));
    std::vector<BooksLine> b;
    for (std::size_t i = 0; i < c.books.size(); ++i)
      b.push_back(book(i + 2, "AAAAA1111A", "2024-05-11", c.books[i]));
    const Reconciliation r = reconcile(side_of(s), books_of(b), {}, c.tolerance);
    // The expected result holds for the lines of both sides, including both statement lines of an
    // in-total match.
    for (const LineOutcome& l : r.lines) EXPECT_EQ(l.result, c.result) << l.source;
    // One TAN on both sides must give one row, and the next line reads it.
    ASSERT_EQ(r.deductors.size(), 1u);
    EXPECT_EQ(r.deductors[0].status, c.status);
  }
}
