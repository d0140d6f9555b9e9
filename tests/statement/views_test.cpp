// The views' rules: financial years, quarters, section order, and the sums gathered from the
// credit parts' transactions (by section, by booking status, and each party's quarters).
#include "statement/views.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rows.h"
#include "statement/catalogue.h"

namespace form26as {
namespace {

using testing::cells;

// A year is accepted when its second half is the first plus one, written with two or four digits.
// 1999-00 passes because only the last two digits of 2000 are compared, while 2024-26 fails.
// Spaces around the text are tolerated, but trailing letters, a two-digit first year and digits of
// another script give no year.
TEST(Quarters, FinancialYearStart) {
  const struct {
    const char* text;
    std::optional<int> start;
  } cases[] = {
      {"2024-25", 2024},         {" 2024-2025 ", 2024},  {"1999-00", 1999},
      {"2024-26", std::nullopt}, {"2024", std::nullopt}, {"2024-25x", std::nullopt},
      {"24-25", std::nullopt},   {"", std::nullopt},     {"२०२४-२५", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(financial_year_start(c.text), c.start) << c.text;
  EXPECT_EQ(financial_year_start(Meta{{"Financial Year", std::string("2021-22")}}), 2021);
  EXPECT_EQ(financial_year_start(Meta{{"Financial Year", std::nullopt}}), std::nullopt);
  // A financial year that is present but unreadable falls through to the assessment year, which
  // runs one year later, so 2025-26 there gives 2024.
  EXPECT_EQ(financial_year_start(Meta{{"Financial Year", std::string("?")},
                                      {"Assessment Year", std::string("2025-26")}}),
            2024);
  EXPECT_EQ(financial_year_start(Meta{}), std::nullopt);
}

// The year starting in 2024 runs from 1 April 2024 to 31 March 2025, and the cases sit on both
// sides of each edge. Month names match in any case and a one-digit day is accepted. A date that
// does not exist, a two-digit year, spaces as separators or two different separators all land in
// the outside slot rather than in a guessed quarter.
TEST(Quarters, DateFallsInItsQuarterOfTheYear) {
  const struct {
    const char* date;
    Quarter quarter;
  } cases[] = {
      {"01-Apr-2024", Quarter::q1},
      {"30-Jun-2024", Quarter::q1},
      {"1-Jul-2024", Quarter::q2},
      {"30-Sep-2024", Quarter::q2},
      {"01-Oct-2024", Quarter::q3},
      {"31-Dec-2024", Quarter::q3},
      {"01-Jan-2025", Quarter::q4},
      {"31-Mar-2025", Quarter::q4},
      {"11-MAR-2025", Quarter::q4},
      {"11/03/2025", Quarter::q4},
      {"11-03-2025", Quarter::q4},
      {" 15-aug-2024 ", Quarter::q2},
      {"31-Mar-2024", Quarter::outside},
      {"01-Apr-2025", Quarter::outside},
      {"29-Feb-2025", Quarter::outside},
      {"31-Jun-2024", Quarter::outside},
      {"11-Mar-25", Quarter::outside},
      {"11 Mar 2025", Quarter::outside},
      {"11-Mar/2025", Quarter::outside},
      {"NA", Quarter::outside},
      {"", Quarter::outside},
  };
  for (const auto& c : cases) EXPECT_EQ(quarter_of(c.date, 2024), c.quarter) << c.date;
  EXPECT_EQ(quarter_of("29-Feb-2024", 2023), Quarter::q4);  // a leap day
  // Without a known starting year even a well-formed date has no quarter, so its amount must go to
  // the outside slot.
  EXPECT_EQ(quarter_of("11-Mar-2025", std::nullopt), Quarter::outside);
}

// Codes compare by their leading number first and by the rest afterwards. That puts 1941 behind
// 206CL, although plain text order would place it among the 194 codes. Equal numbers still need a
// fixed order, as with 01 before 1, and a code without digits comes first.
TEST(Sections, SortAsCodes) {
  std::vector<std::string> sections = {"206CL", "194C", "1941", "192", "194A",
                                       "206C",  "194",  "",     "01",  "1"};
  std::sort(sections.begin(), sections.end(),
            [](const auto& a, const auto& b) { return section_less(a, b); });
  EXPECT_EQ(sections, (std::vector<std::string>{"", "01", "1", "192", "194", "194A", "194C", "206C",
                                                "206CL", "1941"}));
  // std::sort needs a strict order, so a code must not come before itself.
  EXPECT_FALSE(section_less("194A", "194A"));
}

// The statement's own legend wins: Z reads as the printed wording when there is one and as
// Mismatch when there is none. A legend lacking a code does not hide the catalogue, so F is still
// Final. A code known to neither gives an empty meaning, whereas a blank status has a wording of
// its own.
TEST(Status, MeaningsFromTheStatementsLegendElseTheCatalogue) {
  const StatusLegend none;
  const StatusLegend printed = {{"Z", "Not credited due to mismatch"}, {"U", "Unmatched"}};
  const struct {
    const char* status;
    const StatusLegend* legend;
    const Layout* layout;
    const char* meaning;
  } cases[] = {
      {"F", &none, &NUMBERED, "Final"},
      {"O", &none, &NUMBERED, "Overbooked"},
      {"P", &none, &NUMBERED, "Provisional"},
      {"U", &none, &NUMBERED, "Unmatched"},
      {"M", &none, &NUMBERED, "Matched"},
      {"Z", &none, &NUMBERED, "Mismatch"},
      {"M", &none, &LETTERED, "Matched"},
      {"Z", &printed, &NUMBERED, "Not credited due to mismatch"},
      {"F", &printed, &NUMBERED, "Final"},
      {"Q", &printed, &NUMBERED, ""},
      {"", &printed, &NUMBERED, "None printed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_meaning(c.status, *c.legend, *c.layout), c.meaning)
        << c.status << " in " << c.layout->name << " with " << c.legend->size() << " printed";
  }
}

// Matched and blank statuses count as not final too. Leaving out F, the counts are 2 + 1 + 1 + 1 =
// 5 and the deposits 20.5 + 4 + 1 + 0.5 = 26.
TEST(Status, EverythingButFinalIsNotFinal) {
  const NotFinal n =
      not_final({{"F", 5, 100.0}, {"P", 2, 20.5}, {"U", 1, 4.0}, {"M", 1, 1.0}, {"", 1, 0.5}});
  EXPECT_EQ(n.transactions, 5);
  EXPECT_DOUBLE_EQ(n.deposited, 26.0);
}

// Part I (credit, transaction dates), Part II (not credit), Part IV (credit, dates of deposit,
// headers worded as another program wraps them).
PartRows statement_rows() {
  PartRows rows;
  // Header rows tell the reader what the rows below them are, so they are repeated before each
  // party and each block of transactions. The three parties cover several transactions, none, and
  // one. BANK's second row is dated before the year and its third has no numeric deposit. The
  // amount header is spaced differently under SHOP, yet both spellings must feed the same sum.
  rows["I"] = {
      cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid/Credited",
             "Total Tax Deducted #", "Total TDS Deposited"}),
      cells({"1", "BANK", "MUMB00001A", "3000.00", "300.00", "300.00"}),
      cells({"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
             "Remarks**", "Amount Paid / Credited", "Tax Deducted ##", "TDS Deposited"}),
      cells({"1", "194A", "15-May-2024", "F", "01-Jun-2024", "-", "1000.00", "100.00", "100.00"}),
      cells({"2", "192", "15-Mar-2024", "U", "01-Jun-2024", "-", "1000.00", "100.00", "100.00"}),
      cells({"3", "194A", "10-Jan-2025", "F", "01-Feb-2025", "-", "1000.00", "100.00", "NA"}),
      cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid/Credited",
             "Total Tax Deducted #", "Total TDS Deposited"}),
      cells({"2", "EMPTY", "MUMB00002B", "0.00", "0.00", "0.00"}),
      cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid/Credited",
             "Total Tax Deducted #", "Total TDS Deposited"}),
      cells({"3", "SHOP", "MUMS00003C", "500.00", "50.00", "50.00"}),
      cells({"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
             "Remarks**", "Amount Paid/ Credited", "Tax Deducted ##", "TDS Deposited"}),
      cells({"1", "192", "20-Aug-2024", "P", "01-Oct-2024", "-", "500.00", "50.00", "50.00"}),
  };
  // This part shares section 194A and the May date with part I. If it leaked into the credit sums,
  // it would show up as an extra section row and as a blank status.
  rows["II"] = {
      cells({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"}),
      cells({"1", "OTHER", "MUMO00004D", "9.00"}),
      cells({"Sr. No.", "Section 1", "Transaction Date", "TDS Deposited"}),
      cells({"1", "194A", "15-May-2024", "9.00"}),
  };
  // The party row carries a transaction date of its own, but the transaction below it has only a
  // date of deposit. Its columns include no amount paid and no tax deducted, so those sums stay
  // zero.
  rows["IV"] = {
      cells({"Sr. No.", "Acknowledgement Number", "Name of Deductor", "PAN of  Deductor",
             "Transaction Date", "Total Transaction Amount", "Total TDS Deposited***"}),
      cells({"1", "AK1", "BUYER", "ABCDE1234F", "02-Dec-2024", "100000.00", "1000.00"}),
      cells({"Sr. No.", "TDS Certificate Number", "Section 1", "Date of Deposit",
             "Status of Booking*", "Date of Booking", "Demand Payment", "TDS Deposited***"}),
      cells({"1", "C1", "194IA", "07-Dec-2024", "O", "10-Dec-2024", "0.00", "1000.00"}),
  };
  return rows;
}

// Runs the fixture through the record reader as a statement would go. The index k ties each
// transaction to its part in the layout, so the tally must be started with the same layout the
// records are read with.
ViewTally views_of(const PartRows& rows) {
  const PartSource source = memory_source(rows);
  ViewTally views = start_views(NUMBERED, 2024);
  for (std::size_t k = 0; k < NUMBERED.parts.size(); ++k) {
    RecordReader reader = read_records(source, NUMBERED, NUMBERED.parts[k]);
    // Each call to next_record refills reader.record, so a transaction has to be added before the
    // next call. Party records are skipped here, since the section and status views are built from
    // transactions alone.
    for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader)) {
      if (made == Made::transaction) add_transaction(views, k, reader.record);
    }
  }
  return views;
}

// Transactions of different parties merge when part and section agree. Row 192 joins BANK's 100
// from March 2024, outside the year, with SHOP's 50 from August: 150 deposited, 50 of it in the
// second quarter and 100 outside.
TEST(Views, SectionsOfTheCreditPartsInPartThenCodeOrder) {
  const std::vector<SectionRow> rows = section_rows(views_of(statement_rows()));
  ASSERT_EQ(rows.size(), 3u);
  const struct {
    const char* part;
    const char* section;
    std::int64_t transactions;
    double amount, tax, deposited, q1, q2, q3, q4, outside, not_final;
  } want[] = {
      {"I", "192", 2, 1500, 150, 150, 0, 50, 0, 0, 100,
       150},                                                 // one before the year, both not final
      {"I", "194A", 2, 2000, 200, 100, 100, 0, 0, 0, 0, 0},  // "NA" deposited counts nothing
      {"IV", "194IA", 1, 0, 0, 1000, 0, 0, 1000, 0, 0,
       1000},  // dated by its deposit; no amount or tax column
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const SectionRow& r = rows[i];
    const auto& w = want[i];
    EXPECT_EQ(r.part->id, w.part);
    EXPECT_EQ(r.section, w.section);
    EXPECT_EQ(r.transactions, w.transactions);
    EXPECT_DOUBLE_EQ(r.amount, w.amount);
    EXPECT_DOUBLE_EQ(r.tax, w.tax);
    EXPECT_DOUBLE_EQ(r.split.deposited, w.deposited);
    // The outside amount takes the last slot, after the four quarters, and the five slots together
    // make up the deposited sum.
    const std::array<double, QUARTER_SLOTS> quarters = {w.q1, w.q2, w.q3, w.q4, w.outside};
    EXPECT_EQ(r.split.quarters, quarters);
    EXPECT_DOUBLE_EQ(r.split.not_final, w.not_final);
  }
}

// The five credit transactions spread over four statuses, listed by code. F counts two but sums to
// 100, because the one with NA deposited still counts as a transaction. The legend passed in
// replaces the wording of P only.
TEST(Views, StatusTotalsCoverEveryCreditTransactionOnly) {
  const std::vector<StatusTotal> status =
      status_totals(views_of(statement_rows()), {{"P", "Provisional credit"}});
  ASSERT_EQ(status.size(), 4u);
  const std::vector<std::tuple<std::string, std::int64_t, double, std::string>> want = {
      {"F", 2, 100.0, "Final"},
      {"O", 1, 1000.0, "Overbooked"},
      {"P", 1, 50.0, "Provisional credit"},
      {"U", 1, 100.0, "Unmatched"}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(status[i].status, std::get<0>(want[i]));
    EXPECT_EQ(status[i].transactions, std::get<1>(want[i]));
    EXPECT_DOUBLE_EQ(status[i].deposited, std::get<2>(want[i]));
    EXPECT_EQ(status[i].meaning, std::get<3>(want[i]));
  }
}

TEST(Views, EachPartyGetsItsOwnTransactionsQuarters) {
  PartRows rows = statement_rows();
  // Transactions before the first party belong to nobody.
  rows["I"].insert(rows["I"].begin(),
                   {cells({"Sr. No.", "Section 1", "Transaction Date", "TDS Deposited"}),
                    cells({"1", "194A", "15-May-2024", "7.00"})});
  const PartSource source = memory_source(rows);
  PartyQuarterReader reader =
      read_party_quarters(source, NUMBERED, *find_part(NUMBERED, "I"), 2024);
  std::vector<PartyQuarters> parties;
  // The same p is handed to each call, so the reader must clear the previous party's sums. EMPTY,
  // which follows BANK and has no transactions, would otherwise show BANK's 200.
  for (PartyQuarters p; next_party_quarters(reader, p);) parties.push_back(p);
  // Asking again after the end must still answer false. The extra element is only a place to write
  // to and is removed before the count is checked.
  EXPECT_FALSE(next_party_quarters(reader, parties.emplace_back()));
  parties.pop_back();
  ASSERT_EQ(parties.size(), 3u);
  EXPECT_EQ(parties[0].party.name, Value(std::string("BANK")));
  // BANK has 100 from May in the first slot and 100 from before the year in the last. The 7.00
  // placed ahead of the first party must not be in here.
  EXPECT_EQ(parties[0].split.quarters, (std::array<double, QUARTER_SLOTS>{100, 0, 0, 0, 100}));
  EXPECT_DOUBLE_EQ(parties[0].split.deposited, 200);
  EXPECT_DOUBLE_EQ(parties[0].split.not_final, 100);
  EXPECT_EQ(parties[1].party.tan_pan, Value(std::string("MUMB00002B")));
  EXPECT_EQ(parties[1].split.deposited, 0.0);
  EXPECT_EQ(parties[2].split.quarters, (std::array<double, QUARTER_SLOTS>{0, 50, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(parties[2].split.not_final, 50);
}

}  // namespace
}  // namespace form26as
