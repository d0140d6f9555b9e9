// The matching's rules one by one: reversals (exact, own quarter first, nearest date), the tie
// rules of one-to-one matching, and how a books party finds its deductor.
#include <gtest/gtest.h>

#include "sides.h"

using namespace form26as;
using namespace form26as::test;

namespace {

// The source of the line matched (or reversed) together with the line at source.
std::string partner(const Reconciliation& r, const std::string& source) {
  const LineOutcome& line = line_at(r, source);
  if (!line.match) return "";
  for (const LineOutcome& l : r.lines)
    if (l.match == line.match && l.source != source) return l.source;
  return "";
}

}  // namespace

TEST(Reversals, CancelOnlyExactAmountsOwnQuarterFirstThenNearestDate) {
  // Books side: the negative of 30 June (Q1) has positives in Q1 (1 May, 20 June) and one a day
  // away in Q2; it takes the nearest of its own quarter. The negative of 1 March (Q4) has no
  // positive in its quarter: it takes the nearest date of any, 10 January over 1 October. A
  // negative a paisa away from every positive (tolerance notwithstanding) stays unreversed.
  const Books books = books_of({
      book(2, "AAAAA1111A", "2024-05-01", 10000),
      book(3, "AAAAA1111A", "2024-06-20", 10000),
      book(4, "AAAAA1111A", "2024-07-01", 10000),
      book(5, "AAAAA1111A", "2024-06-30", -10000),
      book(6, "AAAAA1111A", "2024-10-01", 20000),
      book(7, "AAAAA1111A", "2025-01-10", 20000),
      book(8, "AAAAA1111A", "2025-03-01", -20000),
      book(9, "AAAAA1111A", "2024-08-01", -9999),
  });
  const Reconciliation r = reconcile(side_of({}), books, {}, 100);
  EXPECT_EQ(partner(r, "ledger.csv row 5"), "ledger.csv row 3");
  EXPECT_EQ(partner(r, "ledger.csv row 8"), "ledger.csv row 7");
  EXPECT_EQ(line_at(r, "ledger.csv row 3").result, LineResult::reversed);
  EXPECT_EQ(line_at(r, "ledger.csv row 9").result, LineResult::only_in_books);
  EXPECT_EQ(line_at(r, "ledger.csv row 2").result, LineResult::only_in_books);
  EXPECT_EQ(line_at(r, "ledger.csv row 4").result, LineResult::only_in_books);

  // The statement side too, within one TAN only.
  const Reconciliation s = reconcile(side_of({stmt("AAAAA1111A", "2024-05-10", 50000, 1, 1),
                                              stmt("BBBBB2222B", "2024-05-10", -50000, 2, 1),
                                              stmt("AAAAA1111A", "2024-05-12", -50000, 1, 2)}),
                                     books_of({}), {}, 100);
  EXPECT_EQ(partner(s, "Part I, party 1, Sr. No. 2"), "Part I, party 1, Sr. No. 1");
  EXPECT_EQ(line_at(s, "Part I, party 2, Sr. No. 1").result, LineResult::only_in_statement);
}

TEST(OneToOne, TakesTheNearestDateThenTheSmallestDifferenceThenTheEarliestRow) {
  struct Case {
    const char* what;
    std::vector<BooksLine> books;
    std::string partner;
    const char* date = "2024-05-15";  // the statement line's
  };
  const Case cases[] = {
      {"nearest date over smaller difference",
       {book(2, "AAAAA1111A", "2024-05-01", 100000), book(3, "AAAAA1111A", "2024-05-14", 100090)},
       "ledger.csv row 3"},
      {"equally near: the smaller difference",
       {book(2, "AAAAA1111A", "2024-05-14", 100080), book(3, "AAAAA1111A", "2024-05-16", 99980)},
       "ledger.csv row 3"},
      {"equally near, equal difference: the earliest row",
       {book(4, "AAAAA1111A", "2024-05-16", 100050), book(3, "AAAAA1111A", "2024-05-14", 99950)},
       "ledger.csv row 3"},
      {"same day, same tax: the earliest row",
       {book(9, "AAAAA1111A", "2024-05-15", 100000), book(7, "AAAAA1111A", "2024-05-15", 100000)},
       "ledger.csv row 7"},
      {"beyond tolerance is no candidate however near",
       {book(2, "AAAAA1111A", "2024-05-15", 100500), book(3, "AAAAA1111A", "2024-06-30", 100000)},
       "ledger.csv row 3"},
      {"own quarter before a nearer date in another",
       {book(2, "AAAAA1111A", "2024-04-01", 100000), book(3, "AAAAA1111A", "2024-07-01", 100000)},
       "ledger.csv row 2",
       "2024-06-29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reconciliation r =
        reconcile(side_of({stmt("AAAAA1111A", c.date, 100000)}), books_of(c.books), {}, 100);
    EXPECT_EQ(partner(r, "Part I, party 1, Sr. No. 1"), c.partner);
    EXPECT_EQ(line_at(r, c.partner).result, LineResult::matched);
  }
}

TEST(OneToOne, StatementLinesChooseInOrderOfDateThenTax) {
  // One books line fits both statement lines: the earlier statement line takes it, wherever it
  // stands in the statement; the other finds the one left in another quarter.
  const Reconciliation r = reconcile(side_of({stmt("AAAAA1111A", "2024-06-29", 100000, 2, 1),
                                              stmt("AAAAA1111A", "2024-06-01", 100000, 1, 1)}),
                                     books_of({book(2, "AAAAA1111A", "2024-06-28", 100000),
                                               book(3, "AAAAA1111A", "2024-07-02", 100000)}),
                                     {}, 100);
  EXPECT_EQ(partner(r, "Part I, party 1, Sr. No. 1"), "ledger.csv row 2");
  EXPECT_EQ(partner(r, "Part I, party 2, Sr. No. 1"), "ledger.csv row 3");
  EXPECT_EQ(line_at(r, "ledger.csv row 3").result, LineResult::matched_other_quarter);
}

TEST(Deductor, MapGoesBeforeNameAndAmbiguitiesAreNeverMatched) {
  const StatementSide side = side_of({
      stmt("AAAAA1111A", "2024-05-10", 1000, 1, 1, "F", "ABC Traders"),
      stmt("BBBBB2222B", "2024-05-10", 1000, 2, 1, "F", "XYZ Traders"),
      stmt("CCCCC3333C", "2024-05-10", 1000, 3, 1, "F", "Twin Co"),
      stmt("DDDDD4444D", "2024-05-10", 1000, 4, 1, "F", "TWIN COMPANY"),
  });
  const Books books = books_of({
      book(2, "", "2024-05-10", 1000, "abc traders"),            // the map says BBBB, not the name
      book(3, "", "2024-05-10", 1000, "M/s Twin Co."),           // two TANs by name
      book(4, "", "2024-05-10", 1000, "Split & Sons"),           // the map gives two TANs
      book(5, "", "2024-05-10", 1000, "xyz traders"),            // by name
      book(6, "EEEEE5555E", "2024-05-10", 1000, "ABC Traders"),  // its own TAN first
  });
  const std::vector<MapEntry> map = {{"A.B.C. Traders", "", 1},  // no TAN: ignored
                                     {"ABC TRADERS", "BBBBB2222B", 2},
                                     {"Split and Sons", "FFFFF6666F", 3},
                                     {"SPLIT & SONS", "GGGGG7777G", 4}};
  const Reconciliation r = reconcile(side, books, map, 100);
  struct Want {
    const char* source;
    const char* tan;
    LineResult result;
    std::vector<std::string> candidates;
  };
  const Want wants[] = {
      {"ledger.csv row 2", "BBBBB2222B", LineResult::matched, {}},
      {"ledger.csv row 3", "", LineResult::ambiguous_party, {"CCCCC3333C", "DDDDD4444D"}},
      {"ledger.csv row 4", "", LineResult::ambiguous_party, {"FFFFF6666F", "GGGGG7777G"}},
      {"ledger.csv row 5", "BBBBB2222B", LineResult::only_in_books, {}},  // row 2 was first
      {"ledger.csv row 6", "EEEEE5555E", LineResult::only_in_books, {}},
  };
  for (const Want& w : wants) {
    const LineOutcome& l = line_at(r, w.source);
    EXPECT_EQ(l.tan, w.tan) << w.source;
    EXPECT_EQ(l.result, w.result) << w.source;
    EXPECT_EQ(l.candidates, w.candidates) << w.source;
  }
  // BBBB's books came by the map and by name: the row shows the weaker, name.
  EXPECT_EQ(row_of(r, "BBBBB2222B").found_by, FoundBy::name);
  EXPECT_EQ(row_of(r, "AAAAA1111A").status, DeductorStatus::only_in_statement);
  EXPECT_EQ(row_of(r, "BBBBB2222B").status, DeductorStatus::short_in_statement);
  EXPECT_EQ(row_of(r, "M/s Twin Co.").status, DeductorStatus::ambiguous_party);
  EXPECT_EQ(row_of(r, "Split & Sons").status, DeductorStatus::ambiguous_party);
}
