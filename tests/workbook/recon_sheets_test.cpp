// The reconciliation's two sheets and its Index block, written from a hand-built Reconciliation
// and read back from the saved file.
#include "workbook/recon_sheets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "helpers.h"
#include "sample_rows.h"
#include "workbook/index_sheet.h"

namespace form26as {
namespace {

using testing::ScratchDir;
using xlsx::Kind;

// Two deductors and the books party without one; a line of each side, one unreadable.
Reconciliation sample() {
  // Money is held in paise and reaches the sheets in rupees, so 1187505 here is read back as
  // 11875.05. Each pair below is a count of lines and their tax.
  Reconciliation r;
  r.books_file = "ledger.csv";
  r.statement = {2, 1187505};
  r.books = {2, 1187500};
  // The counts and taxes add up to the two sides above: the statement has 1 + 1 lines and 1187500
  // + 5 paise, the books 1 + 1 lines and 1187500 + 0. Keep them in step when changing one, as the
  // Index test reads both the rows and the total.
  r.results = {{LineResult::matched, {1, 1187500}, {1, 1187500}},
               {LineResult::only_in_statement, {1, 5}, {}},
               {LineResult::unreadable, {}, {1, 0}}};
  DeductorRow short_row;
  short_row.tan = "MUMS10455K";
  short_row.deductor = "SAHYADRI BANK";
  short_row.party = "Sahyadri Bank";
  short_row.found_by = FoundBy::name;
  short_row.statement = 1187505;
  short_row.books = 1187500;
  short_row.difference = 5;
  // The five quarter differences sum to the row's difference, -150005 + 150010 = 5. Two large
  // values of opposite sign show that a negative amount keeps its sign.
  short_row.quarters = {0, 0, 0, -150005, 150010};
  short_row.not_final = 33;
  short_row.status = DeductorStatus::excess_in_statement;
  DeductorRow lost;
  lost.party = "123";  // a party named by a number stays text
  lost.status = DeductorStatus::party_not_found;
  r.deductors = {short_row, lost};

  // No result is set on this line; the sheet is still expected to say Matched, so the test also
  // rests on that being the default.
  LineOutcome s;
  s.side = Side::statement;
  s.tan = "MUMS10455K";
  s.name = "SAHYADRI BANK";
  s.date = Date{2024, 4, 30};
  s.quarter = Quarter::q1;
  s.section = "192";
  s.amount = 12500012;
  s.tax = 1187500;
  s.status = "F";
  s.match = 7;
  s.source = "Part I, party 3, Sr. No. 2";
  LineOutcome b;
  b.side = Side::books;
  b.name = "123";
  b.quarter = Quarter::outside;
  // A negative tax of five paise must lower the column's total: 11875.00 - 0.05 = 11874.95.
  b.tax = -5;
  b.result = LineResult::unreadable;
  b.source = "ledger.csv row 14";
  r.lines = {s, b};
  return r;
}

// The book must be closed before it is read, since closing is what completes the file at this
// path. The 2024 passed on is the year the financial year starts, shown as 2024-25 in the title.
xlsx::Workbook write_and_read(const Reconciliation& recon, const ScratchDir& dir) {
  const std::string path = dir.file("recon.xlsx");
  XlsxBook book = open_book(path, path);
  write_recon_sheets(book, recon, 2024);
  close_book(book);
  return xlsx::read_xlsx(path);
}

// Throws with the sheet and cell named, so a missing cell fails the test instead of dereferencing
// null. The reference points into the sheet, which must outlive it. Cells that may rightly be
// absent are looked up with at() directly.
const xlsx::Cell& cell(const xlsx::Sheet& s, const std::string& ref) {
  const xlsx::Cell* c = s.at(ref);
  if (!c) throw std::runtime_error(s.name + " " + ref + " is missing");
  return *c;
}

TEST(ReconSheets, DeductorSheetHoldsRupeesTextsAndTotals) {
  ScratchDir dir;
  const xlsx::Workbook book = write_and_read(sample(), dir);
  ASSERT_EQ(book.names(), (std::vector<std::string>{"Reconciliation", "Reconciliation Lines"}));
  const xlsx::Sheet& s = book.sheet("Reconciliation");
  EXPECT_EQ(cell(s, "A1").text,
            "RECONCILIATION  |  the statement's credit beside the books, by deductor and quarter "
            "of FY 2024-25");
  // Headers stand in row 2 and columns count from 1, hence j + 1.
  for (std::size_t j = 0; j < recon_headers().size(); ++j)
    EXPECT_EQ(s.at(2, static_cast<int>(j) + 1)->text, recon_headers()[j]);
  // The loop compares the sheet with the same list it was written from, so this line pins one
  // header independently.
  EXPECT_EQ(recon_headers().back(), "Status");
  EXPECT_EQ(cell(s, "D3").text, "name");
  EXPECT_EQ(cell(s, "E3").number, 11875.05);
  EXPECT_EQ(cell(s, "G3").number, 0.05);
  // The quarters fill columns H to L in order, so K is the fourth value and L the fifth, 150010
  // paise or 1500.10.
  EXPECT_EQ(cell(s, "K3").number, -1500.05);
  EXPECT_EQ(cell(s, "L3").number, 1500.1);
  EXPECT_EQ(cell(s, "M3").number, 0.33);
  EXPECT_EQ(cell(s, "N3").text, "Excess in statement");
  EXPECT_EQ(cell(s, "C4").kind, Kind::text);
  EXPECT_EQ(cell(s, "C4").text, "123");
  // The second deductor was never given a way it was found, and that shows as a dash.
  EXPECT_EQ(cell(s, "D4").text, "-");
  EXPECT_EQ(cell(s, "N4").text, "Party not found");
  // Every money column has its TOTAL with the result stored beside the formula.
  EXPECT_EQ(cell(s, "A5").text, "TOTAL");
  EXPECT_EQ(cell(s, "E5").formula, "=SUM(E3:E4)");
  EXPECT_DOUBLE_EQ(cell(s, "E5").number, 11875.05);
  EXPECT_EQ(cell(s, "K5").formula, "=SUM(K3:K4)");
  EXPECT_DOUBLE_EQ(cell(s, "K5").number, -1500.05);
  // Status has nothing to add up: the cell may be absent or present, but must carry no formula.
  EXPECT_TRUE(s.at("N5") == nullptr || s.at("N5")->formula.empty());
  EXPECT_EQ(s.frozen, "A3");
  // The filter ends at row 4, above the TOTAL in row 5, so filtering leaves the total out of the
  // data.
  EXPECT_EQ(s.autofilter, "A2:N4");
  EXPECT_EQ(s.page.print_titles, "Reconciliation!$1:$2");
}

TEST(ReconSheets, LinesSheetKeepsDatesSectionsAndBlanks) {
  ScratchDir dir;
  // The sheet is copied because the workbook is a temporary that is gone after this statement; a
  // reference into it would dangle.
  const xlsx::Sheet s = write_and_read(sample(), dir).sheet("Reconciliation Lines");
  for (std::size_t j = 0; j < recon_line_headers().size(); ++j)
    EXPECT_EQ(s.at(2, static_cast<int>(j) + 1)->text, recon_line_headers()[j]);
  EXPECT_EQ(cell(s, "A3").text, "Statement");
  EXPECT_EQ(cell(s, "D3").text, "2024-04-30");
  EXPECT_EQ(cell(s, "E3").text, "Q1");
  EXPECT_EQ(cell(s, "F3").kind, Kind::text);  // section 192 is not a number
  EXPECT_EQ(cell(s, "F3").text, "192");
  EXPECT_EQ(cell(s, "G3").number, 125000.12);
  EXPECT_EQ(cell(s, "H3").number, 11875.0);
  EXPECT_EQ(cell(s, "J3").text, "Matched");
  EXPECT_EQ(cell(s, "K3").kind, Kind::number);
  EXPECT_EQ(cell(s, "K3").number, 7);
  EXPECT_EQ(cell(s, "L3").text, "Part I, party 3, Sr. No. 2");
  // An unreadable books line: no date, no amount, no match; its quarter is Outside FY.
  EXPECT_EQ(cell(s, "A4").text, "Books");
  EXPECT_TRUE(s.at("D4") == nullptr || s.at("D4")->kind == Kind::blank);
  EXPECT_EQ(cell(s, "E4").text, "Outside FY");
  EXPECT_TRUE(s.at("G4") == nullptr || s.at("G4")->kind == Kind::blank);
  EXPECT_EQ(cell(s, "H4").number, -0.05);
  EXPECT_TRUE(s.at("K4") == nullptr || s.at("K4")->kind == Kind::blank);
  EXPECT_EQ(cell(s, "J4").text, "Unreadable");
  EXPECT_EQ(cell(s, "H5").formula, "=SUM(H3:H4)");
  EXPECT_DOUBLE_EQ(cell(s, "H5").number, 11874.95);
  EXPECT_EQ(s.frozen, "A3");
  EXPECT_EQ(s.autofilter, "A2:L4");
}

// Thousands of lines go out in batches and come back whole, in order, with their total.
TEST(ReconSheets, DatesReadAsPrintfWritesThem) {
  EXPECT_EQ(iso_date(std::nullopt), "");
  // Impossible dates are included on purpose, because only the formatting counts. Widths are
  // minimums: year 5 gives 0005, year 10000 keeps five digits, month 100 keeps three, year -1
  // gives -001 and day -2 gives -2 after its hyphen.
  for (const Date& d : std::vector<Date>{{2024, 4, 1},
                                         {1999, 12, 31},
                                         {5, 1, 9},
                                         {0, 0, 0},
                                         {9999, 99, 99},
                                         {10000, 1, 1},
                                         {-1, 3, 4},
                                         {2024, 100, 7},
                                         {2024, 7, -2}}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%04d-%02d-%02d", d.year, d.month, d.day);
    EXPECT_EQ(iso_date(d), expected) << expected;
  }
}

TEST(ReconSheets, ManyLinesStreamWhole) {
  Reconciliation r;
  for (int i = 0; i < 5000; ++i) {
    LineOutcome l;
    l.side = i % 2 ? Side::books : Side::statement;
    l.tax = i;
    l.source = "row " + std::to_string(i);
    r.lines.push_back(l);
  }
  ScratchDir dir;
  const xlsx::Sheet s = write_and_read(r, dir).sheet("Reconciliation Lines");
  // Line i lands on row i + 3, below title and headers, so the last, 4999, is on row 5002. Row
  // 4002 holds i = 3999, or 39.99, and the total on row 5003 is 12497500 paise, or 124975.00.
  EXPECT_EQ(cell(s, "L5002").text, "row 4999");
  EXPECT_EQ(cell(s, "H4002").number, 39.99);
  EXPECT_DOUBLE_EQ(cell(s, "H5003").number, 4999.0 * 5000 / 2 / 100);
}

// Finds the row whose column B holds text, or 0.
int row_of(const xlsx::Sheet& s, const std::string& text) {
  // Rows count from 1, which leaves 0 free to mean not found; of several matches the topmost wins.
  for (int r = 1; r <= s.last_row(); ++r)
    if (const xlsx::Cell* c = s.at(r, 2); c && c->text == text) return r;
  return 0;
}

TEST(ReconSheets, IndexBlockGivesSidesResultsAndDeductorsToChase) {
  ScratchDir dir;
  Reconciliation recon = sample();
  // Starts as a copy of the first deductor, so only the fields changed below set the two apart.
  DeductorRow chase = recon.deductors[0];
  chase.tan = "BLRK04521E";
  chase.deductor = "KAVERI";
  chase.difference = -250000;
  chase.status = DeductorStatus::short_in_statement;
  recon.deductors.push_back(chase);
  const Tally tally = tally_statement(NUMBERED, memory_source(testing::basic_rows()));
  const xlsx::Workbook book =
      testing::save_and_read(index_sheet(tally, {}, {}, {}, &recon), dir.file("index.xlsx"));
  const xlsx::Sheet& s = book.sheet("Index");
  const int top = row_of(s, "Reconciled with the books: ledger.csv");
  ASSERT_GT(top, 0);
  EXPECT_EQ(s.at(top + 1, 5)->text, "Statement lines");
  EXPECT_EQ(s.at(top + 2, 2)->text, "Matched");
  // Columns 5 to 8 hold the statement's lines and tax, then the books' lines and tax.
  EXPECT_EQ(s.at(top + 2, 6)->number, 11875.0);
  EXPECT_EQ(s.at(top + 3, 2)->text, "Only in statement");
  EXPECT_EQ(s.at(top + 3, 6)->number, 0.05);
  EXPECT_EQ(s.at(top + 4, 7)->number, 1);  // the unreadable books line
  EXPECT_EQ(s.at(top + 5, 2)->text, "Total");
  EXPECT_EQ(s.at(top + 5, 5)->number, 2);
  EXPECT_EQ(s.at(top + 5, 8)->number, 11875.0);
  const int shorts = row_of(s, "Short in statement: ask the deductor to correct its TDS return");
  ASSERT_GT(shorts, top);
  EXPECT_EQ(s.at(shorts + 1, 1)->text, "BLRK04521E");
  EXPECT_EQ(s.at(shorts + 1, 2)->text, "KAVERI");
  EXPECT_EQ(s.at(shorts + 1, 8)->number, -2500.0);
  const int excess = row_of(s, "Excess in statement: check the books");
  // The heading, its one deductor and one further row make three. The short block comes first
  // although its deductor was added last: the status decides the place, not the order in the list.
  ASSERT_EQ(excess, shorts + 3);
  EXPECT_EQ(s.at(excess + 1, 1)->text, "MUMS10455K");
  EXPECT_EQ(s.at(excess + 1, 8)->number, 0.05);
  // The checks' line still closes the sheet, below the block.
  EXPECT_GT(row_of(s, "Checks: 0 passed"), excess);
}

}  // namespace
}  // namespace form26as
