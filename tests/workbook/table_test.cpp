// The titled-table writer, read back from a saved file.
#include "workbook/table.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace form26as {
namespace {

using testing::NUMFMT_CODE;
using testing::ScratchDir;
using xlsx::Kind;

// Taken from the writer's own constant, so the border checks follow a change to it, while the font
// and fill colours below are spelled out and must be edited by hand.
const std::string BORDER_COLOUR(THIN_COLOUR);

Record rec(std::vector<std::pair<std::string, Value>> pairs) {
  return make_record(std::move(pairs));
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// unwritten sheet named T.
struct TableFixture : ::testing::Test {
  ScratchDir dir;
  Sheet sheet = make_sheet("T");
  // Call this after the writes and box or autosize calls of a test: the result is parsed from the
  // saved file, so later changes to the sheet do not show in it.
  xlsx::Workbook read() { return testing::save_and_read(sheet, dir.file("t.xlsx")); }
};

// A table of records keyed by header text; a header missing from a record reads as "".
TableResult write_records(Sheet& sheet, int start_row, const std::vector<std::string>& headers,
                          const std::vector<Record>& records, const std::string& title,
                          std::optional<int> upper_col = std::nullopt) {
  return write_table(
      sheet, start_row, headers, records.size(),
      [&](std::size_t i, std::vector<Value>& values) {
        // The headers decide the column order, not the order of pairs in the record. A header
        // without a match leaves values[j] as the writer handed it over, and a record key that is
        // not a header is never looked up.
        for (std::size_t j = 0; j < headers.size(); ++j) {
          if (const Value* v = record_find(records[i], headers[j])) values[j] = *v;
        }
      },
      title, {}, upper_col);
}

TEST_F(TableFixture, LaysOutTitleHeaderDataAndTotal) {
  const std::vector<std::string> headers = {"Sr. No.", "Name", "Amount", "Count", "Note"};
  // Each record brings an edge case. The first has no Note key, the second holds an absent value
  // there, the third has an empty Name and a key without a column, and the fourth puts a text
  // among the amounts.
  const std::vector<Record> records = {
      rec({{"Sr. No.", "1"},
           {"Name", "=SUM(A1)"},
           {"Amount", "1,23,456.50"},
           {"Count", std::int64_t{3}}}),
      rec({{"Sr. No.", "2"},
           {"Name", "ACME"},
           {"Amount", "-1,500.00"},
           {"Count", std::int64_t{4}},
           {"Note", Value()}}),
      rec({{"Sr. No.", "3"},
           {"Name", ""},
           {"Amount", "0.00"},
           {"Count", std::int64_t{5}},
           {"Other", "ignored"}}),
      rec({{"Sr. No.", "4"},
           {"Name", "B"},
           {"Amount", "n/a"},
           {"Count", std::int64_t{6}},
           {"Note", "x"}}),
  };
  // The title takes row 1, the headers row 2, the four records rows 3 to 6 and the TOTAL row 7, so
  // 8 is the first free row.
  TableResult t = write_records(sheet, 1, headers, records, "My title");
  EXPECT_EQ(t.next_row, 8);
  EXPECT_EQ(t.header_row, 2);
  auto book = read();
  const auto& s = book.sheet("T");

  // Title: merged over the five columns, 22 points high.
  const auto* title = s.at("A1");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text, "My title");
  EXPECT_EQ(s.merges, std::vector<std::string>{"A1:E1"});
  EXPECT_EQ(s.heights.at(1), 22);
  EXPECT_EQ(title->style.font.name, "Arial");
  EXPECT_TRUE(title->style.font.bold);
  EXPECT_EQ(title->style.font.colour, "FFFFFF");
  EXPECT_EQ(title->style.font.size, 13);
  EXPECT_EQ(title->style.fill.pattern, "solid");
  EXPECT_EQ(title->style.fill.colour, "1E2A6A");
  EXPECT_EQ(title->style.horizontal, "left");
  EXPECT_EQ(title->style.vertical, "center");
  EXPECT_TRUE(title->style.border.none());

  // Header row.
  for (int col = 1; col <= 5; ++col) {
    const auto* h = s.at(2, col);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->text, headers[static_cast<std::size_t>(col - 1)]);
    EXPECT_EQ(h->style.font.colour, "FFFFFF");
    EXPECT_EQ(h->style.font.size, 10);
    EXPECT_TRUE(h->style.font.bold);
    EXPECT_EQ(h->style.fill.colour, "283888");
    EXPECT_TRUE(h->style.border.thin_all(BORDER_COLOUR));
    EXPECT_EQ(h->style.horizontal, "center");
    EXPECT_EQ(h->style.vertical, "center");
    EXPECT_TRUE(h->style.wrap);
  }

  // Real numbers: amounts, right-aligned, no vertical alignment.
  const auto* sr = s.at("A3");
  EXPECT_EQ(sr->kind, Kind::number);
  EXPECT_EQ(sr->number, 1.0);
  EXPECT_EQ(sr->style.numfmt, NUMFMT_CODE);
  EXPECT_EQ(sr->style.horizontal, "right");
  EXPECT_EQ(sr->style.vertical, "");
  EXPECT_EQ(sr->style.font.name, "Arial");
  EXPECT_EQ(sr->style.font.size, 10);
  EXPECT_FALSE(sr->style.font.bold);
  EXPECT_TRUE(sr->style.border.thin_all(BORDER_COLOUR));
  // Commas are dropped whatever their grouping: "1,23,456.50" is stored as 123456.5.
  EXPECT_EQ(s.at("C3")->number, 123456.5);
  EXPECT_EQ(s.at("C4")->number, -1500.0);
  EXPECT_EQ(s.at("C5")->number, 0.0);

  // A text beginning with "=" is text, not a formula.
  EXPECT_EQ(s.at("B3")->kind, Kind::text);
  EXPECT_EQ(s.at("B3")->text, "=SUM(A1)");
  EXPECT_EQ(s.at("B3")->formula, "");

  // Texts, empty text, absent and missing keys: left and vertically centred, bordered, no format.
  for (const char* ref : {"B3", "B5", "C6", "E3", "E4", "E5"}) {
    const auto* c = s.at(ref);
    ASSERT_NE(c, nullptr) << ref;
    EXPECT_EQ(c->style.horizontal, "left") << ref;
    EXPECT_EQ(c->style.vertical, "center") << ref;
    EXPECT_EQ(c->style.numfmt, "General") << ref;
    EXPECT_TRUE(c->style.border.thin_all(BORDER_COLOUR)) << ref;
    EXPECT_EQ(c->style.font.size, 10) << ref;
  }
  EXPECT_EQ(s.at("C6")->text, "n/a");
  EXPECT_EQ(s.at("B5")->kind, Kind::blank);
  EXPECT_EQ(s.at("E3")->kind, Kind::blank);
  EXPECT_EQ(s.at("E4")->kind, Kind::blank);

  // Whole numbers: stored as numbers, look like text, never summed.
  EXPECT_EQ(s.at("D3")->kind, Kind::number);
  EXPECT_EQ(s.at("D3")->number, 3);
  EXPECT_EQ(s.at("D3")->style.horizontal, "left");
  EXPECT_EQ(s.at("D3")->style.numfmt, "General");

  // TOTAL row: column 1 is numeric, so its sum replaces the label.
  const auto* a7 = s.at("A7");
  // The serial numbers arrive as numeric texts, so the column is summed like an amount: 1 + 2 + 3
  // + 4 = 10. The result is stored beside the formula, which lets a reader that does not calculate
  // show it.
  EXPECT_EQ(a7->formula, "=SUM(A3:A6)");
  EXPECT_EQ(a7->number, 10.0);
  const auto* c7 = s.at("C7");
  EXPECT_EQ(c7->formula, "=SUM(C3:C6)");
  // 123456.5 - 1500 + 0 = 121956.5. The "n/a" in C6 adds nothing and does not stop the column from
  // getting a total.
  EXPECT_EQ(c7->number, 121956.5);
  for (const auto* sum : {a7, c7}) {
    EXPECT_TRUE(sum->style.font.bold);
    EXPECT_EQ(sum->style.font.name, "Arial");
    EXPECT_EQ(sum->style.fill.colour, "E7EAF6");
    EXPECT_EQ(sum->style.numfmt, NUMFMT_CODE);
    EXPECT_EQ(sum->style.horizontal, "right");
    EXPECT_TRUE(sum->style.border.thin_all(BORDER_COLOUR));
  }
  // Columns without a sum still get a bordered cell, so the TOTAL row has no gaps. D7 is among
  // them although Count holds numbers, because its values came as integers and not as numeric
  // texts.
  for (const char* ref : {"B7", "D7", "E7"}) {
    const auto* c = s.at(ref);
    ASSERT_NE(c, nullptr) << ref;
    EXPECT_EQ(c->kind, Kind::blank) << ref;
    EXPECT_EQ(c->formula, "") << ref;
    EXPECT_EQ(c->style.fill.pattern, "none") << ref;
    EXPECT_TRUE(c->style.border.thin_all(BORDER_COLOUR)) << ref;
  }
  EXPECT_EQ(s.last_row(), 7);
}

TEST_F(TableFixture, TextFirstColumnKeepsTheTotalLabel) {
  // No Name reads as a number, so A5 is free for the label. Only Amount is summed, 5 + 7.25 =
  // 12.25.
  write_records(sheet, 1, {"Name", "Amount"},
                {rec({{"Name", "A"}, {"Amount", "5"}}), rec({{"Name", "B"}, {"Amount", "7.25"}})},
                "t");
  auto book = read();
  const auto& s = book.sheet("T");
  const auto* label = s.at("A5");
  EXPECT_EQ(label->text, "TOTAL");
  EXPECT_EQ(label->formula, "");
  EXPECT_TRUE(label->style.font.bold);
  EXPECT_EQ(label->style.font.name, "Arial");
  EXPECT_EQ(label->style.fill.pattern, "none");
  EXPECT_EQ(label->style.numfmt, "General");
  EXPECT_EQ(label->style.horizontal, "");
  EXPECT_TRUE(label->style.border.thin_all(BORDER_COLOUR));
  EXPECT_EQ(s.at("B5")->formula, "=SUM(B3:B4)");
  EXPECT_EQ(s.at("B5")->number, 12.25);
}

TEST_F(TableFixture, TotalsOfATwoLevelTableAddTheUpperRowsOnly) {
  // Years with their TANs below: the TOTAL adds the rows whose year cell is filled, by SUMIFS.
  write_records(
      sheet, 1, {"Sr. No.", "Financial Year", "TANs", "Total Default"},
      {rec({{"Sr. No.", "1"}, {"Financial Year", "2023-24"}, {"Total Default", "200.00"}}),
       rec({{"Sr. No.", "1"}, {"TANs", "T1"}, {"Total Default", "200.00"}}),
       rec({{"Sr. No.", "2"}, {"Financial Year", "2022-23"}, {"Total Default", "1,545.00"}}),
       rec({{"Sr. No.", "1"},
            {"Financial Year", ""},
            {"TANs", "T1"},
            {"Total Default", "1030.00"}})},
      "t", 2);
  auto book = read();
  const auto& s = book.sheet("T");
  // The criterion "<>" keeps the rows whose cell in column B is not empty, here rows 3 and 5,
  // giving 1 + 2 = 3. Row 4 has no year key and row 6 an empty year text, and both must count as
  // empty.
  EXPECT_EQ(s.at("A7")->formula, "=SUMIFS(A3:A6,B3:B6,\"<>\")");
  EXPECT_EQ(s.at("A7")->number, 3);
  EXPECT_EQ(s.at("D7")->formula, "=SUMIFS(D3:D6,B3:B6,\"<>\")");
  // 200 + 1,545 = 1,745. A plain SUM would also add the TAN rows and give 2,975.
  EXPECT_EQ(s.at("D7")->number, 1745);
  EXPECT_EQ(s.at("B7")->formula, "");  // the year column holds no number, so no total
}

TEST_F(TableFixture, NoRecordsGiveTitleAndBoxedHeaderOnly) {
  // Without records there is no TOTAL row, so the next free row follows the header directly. The
  // widths are the header lengths, 7 for "Sr. No." and 6 for "Amount", before any floor is
  // applied.
  TableResult t = write_records(sheet, 1, {"Sr. No.", "Amount"}, std::vector<Record>{}, "empty");
  EXPECT_EQ(t.next_row, 3);
  EXPECT_EQ(t.header_row, 2);
  EXPECT_EQ(t.widths, (std::vector<int>{7, 6}));
  auto book = read();
  const auto& s = book.sheet("T");
  EXPECT_EQ(s.last_row(), 2);
  EXPECT_TRUE(s.at("B2")->style.border.thin_all(BORDER_COLOUR));
}

TEST_F(TableFixture, OneColumnTitleIsASingleCellWithoutMerge) {
  // A title over one column has no second cell to merge with, so its text and fill sit on A1
  // alone.
  write_records(sheet, 1, {"Only"}, {rec({{"Only", "x"}})}, "one");
  auto book = read();
  const auto& s = book.sheet("T");
  EXPECT_TRUE(s.merges.empty());
  EXPECT_EQ(s.at("A1")->text, "one");
  EXPECT_EQ(s.at("A1")->style.fill.colour, "1E2A6A");
}

TEST_F(TableFixture, WidthsFollowTheLongestValueWithinFloorAndCeiling) {
  struct Case {
    std::string header;
    Value value;
    int count;  // width count
    double width;
  };
  // The width is the count plus 2, held between 10 and 48: 7 gives 9 and is raised to 10, 9 gives
  // 11, and 60 gives 62 and is cut to 48. Numbers are counted in their shortest form, not as
  // typed: "1,23,456.50" has 11 characters but counts 8 as 123456.5.
  const std::vector<Case> cases = {
      {"Seven c", std::string("abcdefg"), 7, 10},           // floor
      {"H", std::string(60, 'x'), 60, 48},                  // ceiling
      {"Amt", std::string("1234567.5"), 9, 11},             // counted as the number 1234567.5
      {"Amt2", std::string("1,23,456.50"), 8, 10},          // 123456.5
      {"Header of twenty chr", Value(), 20, 22},            // absent does not widen
      {"N", std::string("1e16"), 4, 10},                    // not a plain number: text
      {"Big", std::string("10000000000000000"), 5, 10},     // 1e+16
      {"Unicode", std::string("₹₹₹₹₹₹₹₹₹₹₹₹₹₹₹"), 15, 17},  // code points
  };
  std::vector<std::string> headers;
  // All cases go into one record as neighbouring columns, so case i is checked in column i + 1.
  Record r;
  for (const auto& c : cases) {
    headers.push_back(c.header);
    record_set(r, c.header, c.value);
  }
  TableResult t = write_records(sheet, 1, headers, std::vector<Record>{r}, "w");
  // Writing the table only returns the counts. This separate call turns them into column widths,
  // and it must come before the sheet is saved.
  autosize(sheet, t.widths);
  auto book = read();
  const auto& s = book.sheet("T");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(t.widths[i], cases[i].count) << cases[i].header;
    EXPECT_DOUBLE_EQ(xlsx::shown_width(s.widths.at(static_cast<int>(i) + 1)), cases[i].width)
        << cases[i].header;
  }
}

TEST_F(TableFixture, BoxAddsBordersAndKeepsEverythingElse) {
  // Text, fill and number format are set before the box is drawn, so the checks show that a border
  // is added to a cell's format and does not replace it.
  set_value(sheet, 2, 2, Value(std::string("kept")));
  set_fill(sheet, 2, 2, CREDITFILL);
  set_numfmt(sheet, 2, 2, NUMFMT);
  box(sheet, 2, 2, 3, 3);
  // The last row and column lie before the first. Swapping the ends would box D4 to E5, which is
  // why those two corners must not exist in the file.
  box(sheet, 5, 5, 4, 4);  // empty range: nothing
  auto book = read();
  const auto& s = book.sheet("T");
  const auto* kept = s.at("B2");
  EXPECT_EQ(kept->text, "kept");
  EXPECT_EQ(kept->style.fill.colour, "FFE699");
  EXPECT_EQ(kept->style.numfmt, NUMFMT_CODE);
  EXPECT_TRUE(kept->style.border.thin_all(BORDER_COLOUR));
  // These cells never held a value, so box has to create them to carry a border.
  for (const char* ref : {"C2", "B3", "C3"}) {
    ASSERT_NE(s.at(ref), nullptr) << ref;
    EXPECT_TRUE(s.at(ref)->style.border.thin_all(BORDER_COLOUR)) << ref;
  }
  EXPECT_EQ(s.at("D4"), nullptr);
  EXPECT_EQ(s.at("E5"), nullptr);
}

TEST_F(TableFixture, ManyRowsShareAHandfulOfFormats) {
  std::vector<Record> records;
  // Column A is numeric, B repeats seven texts and C is constant. The contents vary while the
  // kinds of cell stay few.
  for (int i = 0; i < 2000; ++i) {
    records.push_back(
        rec({{"A", std::to_string(i)}, {"B", "text " + std::to_string(i % 7)}, {"C", "1,000.50"}}));
  }
  write_records(sheet, 1, {"A", "B", "C"}, records, "many");
  // The book is opened by hand instead of through read() because its formats must be counted while
  // it is still open.
  XlsxBook book = open_book(dir.file("m.xlsx"), "m.xlsx");
  // The sheet is moved from here, so the fixture's read() must not be used after it in this test.
  write_sheet(book, add_sheet(book, "T"), std::move(sheet));
  // The limit does not depend on the number of rows: one format per cell would make thousands for
  // these 2,000 records.
  EXPECT_LE(book.formats.size(), 6u);  // title, header, number, text, sum, bordered blank
  close_book(book);
  auto back = xlsx::read_xlsx(dir.file("m.xlsx"));
  // The records fill rows 3 to 2002, so the TOTAL is in row 2003: 2,000 times 1,000.50 is
  // 2,001,000.
  EXPECT_EQ(back.sheet("T").at("C2003")->number, 2001000.0);
  EXPECT_EQ(back.sheet("T").at("C2003")->formula, "=SUM(C3:C2002)");
}

}  // namespace
}  // namespace form26as
