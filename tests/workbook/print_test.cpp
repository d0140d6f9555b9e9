// How sheets print: orientation from the column widths, A4, one page wide, the footer and the
// repeated rows, read back from saved files.
#include <gtest/gtest.h>

#include "helpers.h"
#include "sample_rows.h"

namespace form26as {
namespace {

using testing::row;
using testing::ScratchDir;

const std::string FOOTER = "&L&A&RPage &P of &N";

// A portrait A4 page holds 697.7 px between margins of half an inch; columns count as Excel draws
// them (round(7 w) + 5 px), and a column without a width of its own at 8.43 (64 px).
TEST(PrintSetup, LandscapeOnlyWhenTheColumnsOutgrowAPortraitPage) {
  struct Case {
    const char* name;
    std::map<int, double> widths;
    bool landscape;
  };
  const std::vector<Case> cases = {
      {"no widths", {}, false},
      {"one column of 697 px", {{1, 98.86}}, false},
      {"one column of 698 px", {{1, 99}}, true},
      {"two columns of 355 + 342 px", {{1, 50}, {2, 48.15}}, false},
      {"two columns of 355 + 343 px", {{1, 50}, {2, 48.3}}, true},
      {"unsized columns between count at 64 px each", {{1, 40}, {12, 10}}, true},
      {"the same two widths side by side", {{1, 40}, {2, 10}}, false},
      {"a width below one character counts 12 px a character: 6 + 691 px",
       {{1, 0.5}, {2, 98}},
       false},
  };
  for (const auto& c : cases) {
    Sheet sheet = make_sheet("S");
    sheet.column_widths = c.widths;
    EXPECT_EQ(prints_landscape(sheet), c.landscape) << c.name;
  }
  EXPECT_EQ(column_pixels(8.43), 64);
  EXPECT_EQ(column_pixels(0.5), 6);
  EXPECT_EQ(column_pixels(-3), 0);
  EXPECT_EQ(column_pixels(1e12), column_pixels(255));  // Excel's widest column
}

// A sheet of n columns of the given width, a title and a header row.
Sheet table_sheet(const std::string& name, int n, double width) {
  Sheet sheet = make_sheet(name);
  set_value(sheet, 1, 1, Value(std::string("TITLE")));
  for (int c = 1; c <= n; ++c) {
    set_value(sheet, 2, c, Value("H" + std::to_string(c)));
    set_column_width(sheet, c, width);
  }
  return sheet;
}

TEST(PrintSetup, NarrowSheetPrintsPortraitAndWideLandscape) {
  ScratchDir dir;
  const std::string path = dir.file("book.xlsx");
  XlsxBook book = open_book(path, path);
  Sheet narrow = table_sheet("Narrow", 3, 20);     // 3 x 145 px
  Sheet wide = table_sheet("Wide sheet", 12, 20);  // 12 x 145 px
  wide.print.repeat_rows = RepeatRows{1, 2};
  write_sheet(book, add_sheet(book, narrow.name), std::move(narrow));
  write_sheet(book, add_sheet(book, wide.name), std::move(wide));
  close_book(book);

  const xlsx::Workbook read = xlsx::read_xlsx(path);
  struct Want {
    const char* sheet;
    const char* orientation;
    const char* titles;
  };
  for (const Want& w :
       {Want{"Narrow", "portrait", ""}, Want{"Wide sheet", "landscape", "'Wide sheet'!$1:$2"}}) {
    SCOPED_TRACE(w.sheet);
    const xlsx::PageSetup& page = read.sheet(w.sheet).page;
    EXPECT_EQ(page.orientation, w.orientation);
    EXPECT_EQ(page.paper_size, 9);
    EXPECT_TRUE(page.fit_to_page);
    EXPECT_EQ(page.fit_to_width, 1);
    EXPECT_EQ(page.fit_to_height, 0);
    EXPECT_EQ(page.odd_footer, FOOTER);
    EXPECT_EQ(page.print_titles, w.titles);
    EXPECT_EQ(read.sheet(w.sheet).at("C2")->text, "H3");
  }
}

TEST(PrintSetup, RepeatedRowsOutsideTheSheetAreRefused) {
  for (const RepeatRows rows : {RepeatRows{0, 2}, RepeatRows{1, 1048577}}) {
    ScratchDir dir;
    const std::string path = dir.file("book.xlsx");
    XlsxBook book = open_book(path, path);
    Sheet sheet = table_sheet("S", 2, 10);
    sheet.print.repeat_rows = rows;
    EXPECT_THROW(write_sheet(book, add_sheet(book, sheet.name), std::move(sheet)), WorkbookError)
        << rows.first << ":" << rows.last;
    discard_book(book);
  }
}

// Every sheet of a converted statement prints on A4, one page wide, with the footer; the tables
// repeat their title and header rows (1 and 2), the Index its title row.
TEST(PrintSetup, EverySheetOfAStatementHasItsPrintSettings) {
  PartRows rows = testing::basic_rows();
  rows["II"] = {row({"Sr. No.", "Section", "Amount"}), row({"1", "194A", "5.00"})};
  ScratchDir dir;
  const std::string path = dir.file("out.xlsx");
  testing::build(rows, {}, path);
  const xlsx::Workbook book = xlsx::read_xlsx(path);
  ASSERT_EQ(book.names(),
            (std::vector<std::string>{"Index", "Part I", "Part II", "Part VI", "Part X",
                                      "Consolidated", "By Section", "By Quarter"}));
  for (const auto& s : book.sheets) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(s.page.paper_size, 9);
    EXPECT_TRUE(s.page.fit_to_page);
    EXPECT_EQ(s.page.fit_to_width, 1);
    EXPECT_EQ(s.page.fit_to_height, 0);
    EXPECT_EQ(s.page.odd_footer, FOOTER);
    const std::string quoted = s.name.find(' ') == std::string::npos ? s.name : "'" + s.name + "'";
    EXPECT_EQ(s.page.print_titles, quoted + (s.name == "Index" ? "!$1:$1" : "!$1:$2"));
  }
  // The Index's eight columns and Part I's eleven are wider than a portrait page; Part II's three
  // are not.
  EXPECT_EQ(book.sheet("Index").page.orientation, "landscape");
  EXPECT_EQ(book.sheet("Part I").page.orientation, "landscape");
  EXPECT_EQ(book.sheet("Part II").page.orientation, "portrait");
}

}  // namespace
}  // namespace form26as
