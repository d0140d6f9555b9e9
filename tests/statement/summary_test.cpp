// Part rows tallied and summarized: counts, sums, each party's own transactions, the defaults
// total.
#include "statement/summary.h"

#include <gtest/gtest.h>

#include "rows.h"
#include "statement/records.h"
#include "statement/tally.h"

using namespace form26as;

namespace {

using form26as::testing::cells;

const RawRow PARTY_HEADER =
    cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"});
const RawRow TXN_HEADER = cells({"Sr. No.", "Section", "TDS Deposited"});

RawRow party(const char* sr, const char* name, const char* tan, const char* deposited) {
  return cells({sr, name, tan, deposited});
}
RawRow txn(const char* sr) {
  return cells({sr, "194C", "10.00"});
}

// A nested part: each party followed by that many transactions.
std::vector<RawRow> nested(const std::vector<std::pair<RawRow, int>>& parties) {
  std::vector<RawRow> rows;
  for (const auto& [p, n] : parties) {
    rows.push_back(PARTY_HEADER);
    rows.push_back(p);
    rows.push_back(TXN_HEADER);
    for (int i = 1; i <= n; ++i) rows.push_back(txn(std::to_string(i).c_str()));
  }
  return rows;
}

Tally tally_of(const PartRows& rows) {
  return tally_statement(NUMBERED, memory_source(rows));
}

}  // namespace

TEST(Summarize, NoRecordsNoRows) {
  EXPECT_TRUE(summarize(tally_of({})).empty());
}

TEST(Summarize, NestedPartsAndNatures) {
  const PartRows rows = {
      {"I",
       nested({{party("1", "A", "T1", "12,000.00"), 3}, {party("2", "B", "T2", "5000.00"), 1}})},
      {"II", {TXN_HEADER, txn("1")}},
      {"IV", nested({{party("1", "C", "T3", "N.A."), 0}, {party("2", "D", "T4", ""), 0}})},
      {"VIII", nested({{party("1", "E", "T5", "7.5"), 0}})},
  };
  const auto summary = summarize(tally_of(rows));
  ASSERT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[0].part, "I");
  EXPECT_EQ(summary[0].desc, "Tax Deducted at Source");
  EXPECT_EQ(std::get<std::int64_t>(summary[0].parties), 2);
  EXPECT_EQ(summary[0].rows, 4);
  EXPECT_EQ(std::get<double>(summary[0].total), 17000.0);
  EXPECT_EQ(summary[0].nature, "Credit");
  // Transactions only: no parties, total zero (a number, not absent), nature Info.
  EXPECT_EQ(std::get<std::int64_t>(summary[1].parties), 0);
  EXPECT_EQ(std::get<double>(summary[1].total), 0.0);
  EXPECT_EQ(summary[1].nature, "Info");
  // Deposited totals that are not numbers add nothing; parties without transactions still count.
  EXPECT_EQ(summary[2].rows, 0);
  EXPECT_EQ(std::get<double>(summary[2].total), 0.0);
  EXPECT_EQ(summary[3].nature, "Own TDS deposited");
  EXPECT_EQ(std::get<double>(summary[3].total), 7.5);
}

TEST(Tally, EachPartyCountsItsOwnTransactions) {
  // A bank's branches share a name and differ by TAN: each keeps its own count.
  const PartRows rows = {{"I", nested({{party("1", "STATE BANK", "T1", "1"), 2},
                                       {party("2", "OTHER", "T2", "1"), 1},
                                       {party("3", "STATE BANK", "T3", "1"), 3}})}};
  const Tally tally = tally_of(rows);
  EXPECT_EQ(tally.parts[0].party_transactions, (std::vector<std::int64_t>{2, 1, 3}));
  EXPECT_EQ(credit_total(tally), 3.0);
}

TEST(Summarize, DefaultsTotalAddsTheFinancialYearRowsOnly) {
  const RawRow year_header = cells({"Sr. No.", "Financial Year", "Short Payment", "Total Default"});
  const RawRow tan_header = cells({"Sr. No.", "TANs", "Short Payment", "Total Default"});
  struct Case {
    std::vector<RawRow> rows;
    Value expected;
  };
  const Case cases[] = {
      // Two years, each with its TANs: only the year rows count.
      {{year_header, cells({"1", "2023-24", "200.00", "200.00"}), tan_header,
        cells({"1", "T1", "200.00", "200.00"}), year_header,
        cells({"2", "2022-23", "1500.00", "1,545.00"}), tan_header,
        cells({"1", "T1", "1000.00", "1030.00"}), cells({"2", "T2", "500.00", "515.00"})},
       1745.0},
      // A first total that is text stands as it is.
      {{year_header, cells({"1", "2023-24", "0", "NIL"}), cells({"2", "2022-23", "0", "50.00"})},
       std::string("NIL")},
      {{year_header, cells({"1", "2023-24", "0", ""})}, std::string("")},
      // No "Total Default" column: nothing to show.
      {{cells({"Sr. No.", "Financial Year", "TOTAL DEFAULT"}), cells({"1", "2023-24", "5"})},
       Absent{}},
      // A table without the year column: every row counts.
      {{cells({"Sr. No.", "Total Default"}), cells({"1", "350.00"}), cells({"2", "100.00"})},
       450.0},
  };
  for (const auto& c : cases) {
    const auto summary = summarize(tally_of({{"X", c.rows}}));
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(std::get<std::string>(summary[0].parties), "-");
    EXPECT_EQ(summary[0].total, c.expected) << c.rows.size();
    EXPECT_EQ(summary[0].nature, "Default payable");
  }
}

TEST(Summarize, DefaultsPayableAddsTheNumberTotalsOfDefaultParts) {
  auto row = [](const char* part, Value total, const char* nature) {
    SummaryRow r;
    r.part = part;
    r.total = std::move(total);
    r.nature = nature;
    return r;
  };
  struct Case {
    std::vector<SummaryRow> rows;
    double expected;
  };
  const Case cases[] = {
      {{}, 0.0},
      // Credit and other natures never count, however large.
      {{row("I", 5000.0, "Credit"), row("VIII", 70.0, "Own TDS deposited"),
        row("X", 1745.5, "Default payable")},
       1745.5},
      // Both layouts' default parts, a whole-number total among them.
      {{row("G", 100.25, "Default payable"), row("X", std::int64_t{3}, "Default payable")}, 103.25},
      // A total printed as text (NIL) or missing adds nothing.
      {{row("X", std::string("NIL"), "Default payable"), row("G", Absent{}, "Default payable")},
       0.0},
      // The nature is matched exactly, not by its words.
      {{row("X", 10.0, "default payable"), row("X", 10.0, "Info")}, 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(defaults_payable(c.rows), c.expected) << c.rows.size();
}
