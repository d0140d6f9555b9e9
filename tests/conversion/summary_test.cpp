/*
 * Checks how the records of a parsed statement become summary rows, with the parts built by hand
 * instead of read from a PDF. Each test passes its parts through parsed_with, then tally_of, then
 * summarize, and looks at the rows by position. Those positions depend on two things: parts come
 * in PART_ORDER, and a part without any records gives no row.
 */
#include <gtest/gtest.h>

#include "conversion/convert.h"
#include "statement/catalogue.h"

using namespace form26as;

namespace {

Record rec(std::vector<std::pair<std::string, Value>> pairs) { return make_record(std::move(pairs)); }

Parsed parsed_with(std::map<std::string, ParsedPart> parts) {
  Parsed out;
  // The map sorts its keys as text, "IX" before "V", so the order is taken from PART_ORDER.
  // Numerals a test leaves out become empty parts, and a key that is not in PART_ORDER is never
  // picked up.
  for (auto numeral : PART_ORDER) {
    auto it = parts.find(std::string(numeral));
    ParsedPart p = it == parts.end() ? ParsedPart{} : it->second;
    p.numeral = std::string(numeral);
    out.push_back(std::move(p));
  }
  return out;
}

Record party(const std::string& deposited) {
  return rec({{"Sr. No.", std::string("1")}, {"Name of Deductor", std::string("X")},
              {"Total TDS Deposited", deposited}});
}

Record txn() { return rec({{"Sr. No.", std::string("1")}}); }

}  // namespace

TEST(Summarize, NoRecordsNoRows) { EXPECT_TRUE(summarize(tally_of(parsed_with({}))).empty()); }

TEST(Summarize, BlockPartsAndNatures) {
  auto parsed = parsed_with({
      {"I", {"", {party("12,000.00"), party("5000.00")}, {txn(), txn(), txn(), txn()}}},
      {"II", {"", {}, {txn()}}},
      {"IV", {"", {party("N.A."), party("")}, {}}},
      {"VI", {"", {party("8000")}, {txn()}}},
      {"VIII", {"", {rec({{"Name of Deductee", std::string("Y")}})}, {}}},
  });
  auto rows = summarize(tally_of(parsed));
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].part, "I");
  EXPECT_EQ(rows[0].desc, "Tax Deducted at Source");
  EXPECT_EQ(std::get<std::int64_t>(rows[0].parties), 2);
  EXPECT_EQ(rows[0].rows, 4);
  // "12,000.00" and "5000.00" add up to 17000, with or without the grouping comma.
  EXPECT_EQ(std::get<double>(rows[0].total), 17000.0);
  EXPECT_EQ(rows[0].nature, "Credit");
  // Transactions only: no parties, total zero (a number, not absent), nature Info.
  EXPECT_EQ(std::get<std::int64_t>(rows[1].parties), 0);
  EXPECT_EQ(std::get<double>(rows[1].total), 0.0);
  EXPECT_EQ(rows[1].nature, "Info");
  // Parties whose deposited totals are not numbers add nothing; no transactions still gives a row.
  EXPECT_EQ(rows[2].rows, 0);
  EXPECT_EQ(std::get<double>(rows[2].total), 0.0);
  EXPECT_EQ(rows[3].part, "VI");
  EXPECT_EQ(rows[4].nature, "Own TDS deposited");
  // This party has no deposited column at all, and the total is still the number zero.
  EXPECT_EQ(std::get<double>(rows[4].total), 0.0);
}

TEST(Summarize, FirstDepositedColumnWins) {
  // The first column's 10 is taken alone, neither replaced by 99 nor added to it.
  Record both = rec({{"Total TCS Deposited", std::string("10")}, {"Total TDS Deposited", std::string("99")}});
  auto rows = summarize(tally_of(parsed_with({{"I", {"", {both}, {}}}})));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<double>(rows[0].total), 10.0);
}

TEST(Summarize, PartXTotals) {
  struct Case {
    std::vector<Record> records;
    Value expected;
  };
  // Two records give 350, not their sum of 450. Text such as "NIL" is kept as it is, and an empty
  // text stays a text, while a column name in other capitals counts as no column.
  const Case cases[] = {
      {{rec({{"Sr. No.", std::string("1")}, {"Total Default", std::string("350.00")}}),
        rec({{"Sr. No.", std::string("2")}, {"Total Default", std::string("100.00")}})},
       350.0},
      {{rec({{"Total Default", std::string("NIL")}})}, std::string("NIL")},
      {{rec({{"Total Default", std::string("")}})}, std::string("")},
      {{rec({{"TOTAL DEFAULT", std::string("5")}})}, Absent{}},
      {{rec({{"Sr. No.", std::string("1")}})}, Absent{}},
  };
  for (const auto& c : cases) {
    auto rows = summarize(tally_of(parsed_with({{"X", {"", {}, c.records}}})));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows[0].parties), "-");
    EXPECT_EQ(rows[0].rows, static_cast<std::int64_t>(c.records.size()));
    // Kind and value must both match, so an empty text does not pass for Absent.
    EXPECT_EQ(rows[0].total, c.expected);
    EXPECT_EQ(rows[0].nature, "Default payable");
  }
}
