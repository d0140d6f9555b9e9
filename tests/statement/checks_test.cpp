// A statement checked against its own printed totals, gross totals, serial numbers and headers.
#include "statement/checks.h"

#include <gtest/gtest.h>

#include "rows.h"
#include "statement/records.h"
#include "statement/tally.h"

using namespace form26as;

namespace {

using form26as::testing::cells;

// Part I as the portal prints it: marks in the labels, spacing that differs between the levels.
const RawRow PARTY =
    cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid/Credited",
           "Total Tax Deducted #", "Total TDS Deposited"});
// Each amount column must find its total in the party header despite the different label: "Amount
// Paid / Credited" belongs to "Total Amount Paid/Credited", and "Tax Deducted ##" to "Total Tax
// Deducted #".
const RawRow TXNS = cells({"Sr. No.", "Section 1", "Transaction Date", "Amount Paid / Credited",
                           "Tax Deducted ##", "TDS Deposited"});

// The figures add up: 1000 and 2000 make ACME's 3,000.00, and 100 and 200 its 300.00. Transaction
// serials restart at 1 under each party while the parties' own run on. The tests below damage rows
// by index (1 is ACME, 3 its first transaction, 6 is BETA), so a change of order here breaks them.
std::vector<RawRow> good_part_one() {
  return {PARTY,
          cells({"1", "ACME", "TAN1", "3,000.00", "300.00", "300.00"}),
          TXNS,
          cells({"1", "194C", "01-Apr-2024", "1000.00", "100.00", "100.00"}),
          cells({"2", "194C", "01-May-2024", "2000.00", "200.00", "200.00"}),
          PARTY,
          cells({"2", "BETA", "TAN2", "500.00", "50.00", "50.00"}),
          TXNS,
          cells({"1", "194J", "01-Jun-2024", "500.00", "50.00", "50.00"})};
}

// Rows are tallied first and the checks made from the tally, so these tests cover both steps
// together.
Checks checks_of(const PartRows& rows) {
  return all_checks(tally_statement(NUMBERED, memory_source(rows)));
}

}  // namespace

TEST(Checks, AStatementThatAddsUpPassesEveryCheck) {
  const Checks c = checks_of({{"I", good_part_one()}});
  // Three totals per party, the transactions' serials per party, the parties' serials, the header.
  EXPECT_EQ(c.made, 2 * 3 + 2 + 1 + 3);
  EXPECT_EQ(c.failed, 0u);
  EXPECT_TRUE(c.failures.empty());
}

TEST(Checks, EachFaultIsNamedWithItsFigures) {
  struct Case {
    const char* name;
    std::vector<RawRow> rows;
    CheckFailure want;
  };
  std::vector<RawRow> wrong_total = good_part_one();
  // ACME's transactions still sum to 300.00, so only the printed figure is wrong.
  wrong_total[1][5] = "2430.00";
  std::vector<RawRow> lost_row = good_part_one();
  // Without the 1000.00 of the first transaction, 2000.00 is read against the printed 3,000.00.
  lost_row.erase(lost_row.begin() + 3);  // the first transaction, lost at a page break
  std::vector<RawRow> lost_header_cell = good_part_one();
  for (RawRow& r : lost_header_cell) {
    // Both transaction headers lose the cell. The failure then belongs to the part, not to a
    // party, so its party is empty and its serial and figures are absent.
    if (r == TXNS) r.pop_back();  // the transaction header without "TDS Deposited"
  }
  std::vector<RawRow> party_gap = good_part_one();
  // BETA follows party 1, so 2 is the serial expected; the failure gives it as the figure read
  // against the printed 3.
  party_gap[6][0] = "3";
  const Case cases[] = {
      {"a party total that is not the sum of its transactions",
       wrong_total,
       {"I", "ACME", 1, "TDS Deposited", 2430.0, 300.0}},
      {"a lost transaction breaks the serials and the totals",
       lost_row,
       {"I", "ACME", 1, "Amount Paid / Credited", 3000.0, 2000.0}},
      {"a header cell lost in reading",
       lost_header_cell,
       {"I", "", std::nullopt, "transaction header: no column for 'Total TDS Deposited'",
        std::nullopt, std::nullopt}},
      {"parties numbered with a gap",
       party_gap,
       {"I", "BETA", 3, "Sr. No. of the parties", 3.0, 2.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Checks checks = checks_of({{"I", c.rows}});
    ASSERT_GT(checks.failed, 0u);
    // One fault can trip several checks, as the lost transaction does, so the wanted failure needs
    // to be among those listed and need not be the first or the only one.
    bool found = false;
    for (const CheckFailure& f : checks.failures) {
      found =
          found || (f.part == c.want.part && f.party == c.want.party && f.sr == c.want.sr &&
                    f.what == c.want.what && f.printed == c.want.printed && f.read == c.want.read);
    }
    EXPECT_TRUE(found) << describe(checks.failures.front());
  }
}

TEST(Checks, FailuresReadAsSentences) {
  // Pieces that are absent drop out of the sentence together with their punctuation: the serial,
  // the party and each of the two figures. Figures are shown with two decimals, so 5.5 reads 5.50.
  const struct {
    CheckFailure failure;
    const char* reads;
  } CASES[] = {
      {{"I", "ACME LTD", 2, "TDS Deposited", 2430.0, 0.0},
       "Part I, party 2 ACME LTD: TDS Deposited printed 2430.00, read 0.00"},
      {{"A", "", std::nullopt, "Total", std::nullopt, 5.5}, "Part A: Total read 5.50"},
      {{"Reconciliation", "", std::nullopt, "Books side: tax over all results", 10.0, 9.99},
       "Reconciliation: Books side: tax over all results printed 10.00, read 9.99"},
      {{"Reconciliation", "X TRADERS", std::nullopt, "ledger.csv row 7: its tax cannot be read"},
       "Reconciliation, party X TRADERS: ledger.csv row 7: its tax cannot be read"},
  };
  for (const auto& c : CASES) EXPECT_EQ(describe(c.failure), c.reads);
}

TEST(Checks, GrossTotalsAgainstThePartiesAndEqualToThePaisa) {
  const RawRow party =
      cells({"Sr. No.", "Acknowledgement Number", "Name of Deductor", "PAN of  Deductor",
             "Transaction Date", "Total Transaction Amount", "Total TDS Deposited***"});
  const RawRow txns =
      cells({"Sr. No.", "TDS Certificate Number", "Section 1", "Date of Deposit",
             "Status of Booking*", "Date of Booking", "Demand Payment", "TDS Deposited***"});
  // The gross TDS is the one figure that varies, so the two calls differ in nothing else. As
  // doubles 0.1 + 0.2 gives 0.30000000000000004, which a plain == would refuse against 0.30. The
  // absent cells in the gross row keep its two sums under the columns they total.
  auto part_four = [&](const char* gross_tds) {
    return std::vector<RawRow>{
        party,
        cells({"1", "AK1", "SELLER", "PAN1", "01-Apr-2024", "5000000.00", "0.10"}),
        txns,
        cells({"1", "C1", "194IA", "01-Apr-2024", "F", "01-May-2024", "0.00", "0.10"}),
        party,
        cells({"2", "AK2", "OTHER", "PAN2", "01-Apr-2024", "100.00", "0.20"}),
        txns,
        cells({"1", "C2", "194IA", "01-Apr-2024", "F", "01-May-2024", "0.00", "0.20"}),
        RawRow{std::string("Gross Total Across Deductor(s)"), std::nullopt, std::nullopt,
               std::nullopt, std::nullopt, std::string("5000100.00"), std::string(gross_tds)}};
  };
  EXPECT_EQ(checks_of({{"IV", part_four("0.30")}}).failed, 0u);  // 0.1 + 0.2 is 0.30 to the paisa
  const Checks wrong = checks_of({{"IV", part_four("0.31")}});
  // The gross amount of 5000100.00 still agrees with 5000000.00 and 100.00, so exactly one check
  // fails.
  ASSERT_EQ(wrong.failed, 1u);
  EXPECT_EQ(wrong.failures[0].what, "Gross Total of Total TDS Deposited***");
  EXPECT_EQ(wrong.failures[0].printed, 0.31);
}

TEST(Checks, DefaultsYearsAgainstTheirTans) {
  // In this part a financial year stands where a party would, and its TAN rows where transactions
  // would. Short Payment agrees, 1000 and 500 making 1500, but 1030 and 514 make 1544 against the
  // printed 1545.
  const RawRow years = cells({"Sr. No.", "Financial Year", "Short Payment", "Total Default"});
  const RawRow tans = cells({"Sr. No.", "TANs", "Short Payment", "Total Default"});
  const std::vector<RawRow> rows = {years, cells({"1", "2022-23", "1500.00", "1545.00"}), tans,
                                    cells({"1", "T1", "1000.00", "1030.00"}),
                                    cells({"2", "T2", "500.00", "514.00"})};
  const Checks c = checks_of({{"X", rows}});
  ASSERT_EQ(c.failed, 1u);
  EXPECT_EQ(c.failures[0].party, "2022-23");
  EXPECT_EQ(c.failures[0].what, "Total Default");
  EXPECT_EQ(c.failures[0].printed, 1545.0);
  EXPECT_EQ(c.failures[0].read, 1544.0);
}

TEST(Checks, TheDocumentNeedsAHeadingAndFailuresBeyondTheListAreCounted) {
  EXPECT_EQ(check_document(2).failed, 0u);
  const Checks none = check_document(0);
  ASSERT_EQ(none.failed, 1u);
  EXPECT_NE(describe(none.failures[0]).find("does not look like an Annual Tax Statement"),
            std::string::npos);

  Checks many;
  // The list of failures stops growing at MAX_KEPT_FAILURES while the counter goes on, so the
  // number of failures must be taken from failed and not from the list's size.
  for (std::size_t i = 0; i < MAX_KEPT_FAILURES + 5; ++i)
    record_check(many, false, CheckFailure{"I"});
  record_check(many, true);
  EXPECT_EQ(many.failed, MAX_KEPT_FAILURES + 5);
  EXPECT_EQ(many.failures.size(), MAX_KEPT_FAILURES);
  // The literal depends on the limit being 1000: five more failures make 1005, and the one passed
  // check makes 1006.
  EXPECT_EQ(checks_line(many), "Checks: 1005 of 1006 failed");
}
