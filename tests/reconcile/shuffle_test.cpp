// Shuffling either side's lines changes nothing: on random sides full of ties (equal dates and
// taxes, reversals, lines identical in every field, parties found by name), every permutation
// gives the same lines, compared field by field, and the same deductor rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

#include "sides.h"

using namespace form26as;
using namespace form26as::test;

namespace {

// Flattens whole reconciliations into text and checks that reordering the input leaves that text
// unchanged. For each seed, random_sides draws both sides from small pools of values, one run sets
// the reference, and three more runs on shuffled copies must equal it string by string. Because
// the strings are compared in sequence, the order of lines and rows and the match numbers must
// hold as well as the values. The results seen in the reference runs are gathered across seeds and
// checked at the end.
std::string text_of(const LineOutcome& l) {
  std::ostringstream out;
  out << (l.side == Side::statement ? "S" : "B") << '|' << l.tan << '|' << l.name << '|';
  if (l.date) out << l.date->year << '-' << l.date->month << '-' << l.date->day;
  // An unset amount prints as -1 and an unset match as "-", so that gaining or losing either one
  // changes the text.
  out << '|' << static_cast<int>(l.quarter) << '|' << l.section << '|' << l.amount.value_or(-1)
      << '|' << l.tax << '|' << l.status << '|' << result_text(l.result) << '|'
      << (l.match ? std::to_string(*l.match) : "-") << '|' << l.source;
  for (const std::string& c : l.candidates) out << '|' << c;
  return out.str();
}

std::string text_of(const DeductorRow& d) {
  std::ostringstream out;
  out << d.tan << '|' << d.deductor << '|' << d.party << '|' << found_by_text(d.found_by) << '|'
      << d.statement << '|' << d.books << '|' << d.difference << '|' << d.not_final << '|'
      << status_text(d.status);
  for (Paise q : d.quarters) out << '|' << q;
  for (const std::string& c : d.candidates) out << '|' << c;
  return out.str();
}

// Lines come before deductor rows, each in the order reconcile returned them; sorting here would
// hide a change of order.
std::vector<std::string> texts(const Reconciliation& r) {
  std::vector<std::string> out;
  for (const LineOutcome& l : r.lines) out.push_back(text_of(l));
  for (const DeductorRow& d : r.deductors) out.push_back(text_of(d));
  return out;
}

const char* const TANS[] = {"AAAAA1111A", "BBBBB2222B", "CCCCC3333C"};
const char* const NAMES[] = {"Alpha Ltd", "Beta Co", "Alpha Limited"};  // 1 and 3: one name
// 1 July stands twice, so it is drawn more often. The first and last dates lie outside April 2024
// to March 2025, and others sit on either side of a quarter's end.
const char* const DATES[] = {"2024-03-31", "2024-05-10", "2024-06-30", "2024-07-01",
                             "2024-07-01", "2024-12-31", "2025-01-01", "2025-04-02"};
// With the tolerance of 100, 10000 fits 10050 and 9950, but 10101 is 101 away from 10000 and fits
// 10050. The negatives feed reversals, and 10000 + 20000 = 30000 allows a match in total.
const Paise TAXES[] = {10000, 10000, -10000, 10050, 9950, 20000, 30000, -30000, 10101};

std::pair<StatementSide, Books> random_sides(std::mt19937& rng) {
  auto pick = [&rng](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
  };
  std::vector<StatementLine> s;
  const std::size_t statement_lines = 10 + pick(30);
  for (std::size_t i = 0; i < statement_lines; ++i) {
    const std::size_t t = pick(3);
    s.push_back(stmt(TANS[t], DATES[pick(8)], TAXES[pick(9)], static_cast<int>(t) + 1,
                     static_cast<int>(i) + 1, pick(4) == 0 ? "U" : "F", NAMES[t]));
    // The copy shares even its source, so nothing distinguishes the two lines and swapping them
    // must not show.
    if (pick(6) == 0) s.push_back(s.back());  // a line identical in every field
  }
  std::vector<BooksLine> b;
  const std::size_t books_lines = 10 + pick(30);
  for (std::size_t i = 0; i < books_lines; ++i) {
    const std::size_t t = pick(3);
    const bool by_name = pick(3) == 0;
    // A line has either a TAN or a name. "Beta Co" can lead to BBBBB alone, while the other two
    // names are one name that AAAAA and CCCCC share.
    b.push_back(book(i + 2, by_name ? "" : TANS[t], DATES[pick(8)], TAXES[pick(9)],
                     by_name ? NAMES[pick(3)] : ""));
  }
  return {side_of(std::move(s)), books_of(std::move(b))};
}

}  // namespace

TEST(Shuffle, AnyOrderOfEitherSideGivesTheSameOutcome) {
  std::set<LineResult> seen;  // the sides must reach every rule, or the property shows little
  for (unsigned seed = 1; seed <= 200; ++seed) {
    // A generator per seed lets a failing seed be run again by itself.
    std::mt19937 rng(seed);
    auto [side, books] = random_sides(rng);
    const Reconciliation first = reconcile(side, books, {}, 100);
    for (const LineOutcome& l : first.lines) seen.insert(l.result);
    const std::vector<std::string> want = texts(first);
    for (int round = 0; round < 3; ++round) {
      // Every round shuffles fresh copies, so the generated order stays as the reference run saw
      // it.
      StatementSide s = side;
      Books b = books;
      std::shuffle(s.lines.begin(), s.lines.end(), rng);
      std::shuffle(b.lines.begin(), b.lines.end(), rng);
      const std::vector<std::string> got = texts(reconcile(std::move(s), b, {}, 100));
      ASSERT_EQ(got, want) << "seed " << seed << ", round " << round;
    }
  }
  // Ties a passing run to real coverage: a result that no seed produced is reported by name.
  // Unreadable is not asked for, as random_sides builds no such line.
  for (LineResult r :
       {LineResult::matched, LineResult::matched_other_quarter, LineResult::matched_in_total,
        LineResult::differs, LineResult::only_in_statement, LineResult::only_in_books,
        LineResult::reversed, LineResult::ambiguous_party})
    EXPECT_TRUE(seen.count(r)) << result_text(r);
}
