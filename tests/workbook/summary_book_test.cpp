// The summary workbook of a batch: its links (relative where the workbook lies in or below the
// summary's folder, stored exactly as encoded) and its texts that look like numbers.
#include "workbook/summary_book.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers.h"
#include "workbook/file_link.h"

namespace form26as {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

TEST(FileLink, RelativeInOrBelowTheFolderAbsoluteElsewhere) {
  ScratchDir dir;
  const fs::path& d = dir.path;
  fs::create_directories(d / "sum" / "books" / "2024");
  fs::create_directories(d / "sumother");
  fs::create_directory_symlink(d / "sum" / "books", d / "shortcut");
  struct Case {
    std::string from, target, url, shown;
  };
  const std::string abs = "file://" + percent_encoded(d.string());
  const Case cases[] = {
      {"sum", "sum/x.xlsx", "x.xlsx", "x.xlsx"},  // beside
      {"sum", "sum/books/2024/x.xlsx", "books/2024/x.xlsx", "books/2024/x.xlsx"},
      {"sum/", "sum/books/../books/x.xlsx", "books/x.xlsx", "books/x.xlsx"},
      {"sum", "shortcut/x.xlsx", "books/x.xlsx", "books/x.xlsx"},  // a link resolved
      // Outside: a sibling whose name starts with the folder's, the folder above.
      {"sum", "sumother/x.xlsx", abs + "/sumother/x.xlsx", (d / "sumother" / "x.xlsx").string()},
      {"sum/books", "sum/x.xlsx", abs + "/sum/x.xlsx", (d / "sum" / "x.xlsx").string()},
      // Every byte a URL would misread is encoded; the shown path stays as written.
      {"sum", "sum/a b#1%?é:.xlsx", "a%20b%231%25%3F%C3%A9%3A.xlsx", "a b#1%?é:.xlsx"},
  };
  for (const Case& c : cases) {
    const FileLink link = file_link((d / c.from).string(), (d / c.target).string());
    EXPECT_EQ(link.url, c.url) << c.target;
    EXPECT_EQ(link.shown, c.shown) << c.target;
  }
}

TEST(SummaryBook, LinksAreStoredAsEncodedAndTextsStayText) {
  ScratchDir dir;
  fs::create_directories(dir.path / "books");
  std::ofstream(dir.path / "books" / "a b#1.xlsx") << "x";
  SummaryLine good;
  good.statement = "2024.pdf";
  good.name = "0012";  // reads as a number, is a name
  good.pan = "1E5";
  good.financial_year = "2024";
  good.credit = 10.5;
  good.not_final = 0.25;
  good.defaults = 0.0;
  good.checks_failed = 0;
  good.result = "Converted";
  good.workbook = (dir.path / "books" / "a b#1.xlsx").string();
  SummaryLine failed;
  failed.statement = "bad.pdf";
  failed.result = "NotAPdf: bad.pdf is not a PDF file.";
  write_summary_book({good, failed}, plan_save(dir.file("summary.xlsx")));

  const xlsx::Workbook book = xlsx::read_xlsx(dir.file("summary.xlsx"));
  const xlsx::Sheet& sheet = book.sheet("Statements");
  for (const auto& [col, text] : std::vector<std::pair<int, std::string>>{
           {1, "2024.pdf"}, {2, "0012"}, {3, "1E5"}, {4, "2024"}}) {
    ASSERT_NE(sheet.at(3, col), nullptr);
    EXPECT_EQ(sheet.at(3, col)->kind, xlsx::Kind::text) << col;
    EXPECT_EQ(sheet.at(3, col)->text, text);
  }
  EXPECT_EQ(sheet.at(3, 12)->text, "books/a b#1.xlsx");
  EXPECT_EQ(sheet.links,
            (std::map<std::pair<int, int>, std::string>{{{3, 12}, "books/a%20b%231.xlsx"}}));
  EXPECT_EQ(sheet.at(3, 12)->style.font.colour, "0563C1");
  EXPECT_TRUE(sheet.at(3, 12)->style.font.underline);
  EXPECT_EQ(sheet.at(5, 1)->text, "TOTAL");
  EXPECT_EQ(sheet.at(5, 7)->number, 10.5);
  // Nothing marked for attention: its sheet has its title and headers only.
  const xlsx::Sheet& attention = book.sheet("Attention");
  EXPECT_EQ(attention.last_row(), 2);
  EXPECT_EQ(attention.at(2, 12)->text, "Workbook");
}

}  // namespace
}  // namespace form26as
