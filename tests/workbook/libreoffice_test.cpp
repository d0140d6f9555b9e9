// Opens saved workbooks in LibreOffice Calc with recalculation on load forced, saves them again,
// and checks that every stored formula result is what LibreOffice computes; and prints a long
// statement's workbook to PDF and checks its pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "helpers.h"
#include "sample_rows.h"
#include "workbook/build_workbook.h"
#include "workbook/index_sheet.h"

namespace form26as {
namespace {

using testing::build;
using testing::Built;
using testing::row;
using testing::ScratchDir;

// A LibreOffice profile that recalculates every xlsx file on load (default: never).
const char* RECALC_ALWAYS = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool have_soffice() {
  return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// Converts each input into format ("xlsx", "pdf") in out_dir through LibreOffice, with a profile
// of its own in dir; false when it failed or timed out.
bool soffice_convert(const ScratchDir& dir, const std::vector<std::string>& inputs,
                     const std::string& format, const std::string& out_dir) {
  const std::filesystem::path profile = dir.path / "profile";
  std::filesystem::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu") << RECALC_ALWAYS;
  std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" + profile.string() +
                    " --headless --norestore --nolockcheck --convert-to " + format + " --outdir '" +
                    out_dir + "'";
  for (const auto& in : inputs) cmd += " '" + in + "'";
  cmd += " >'" + (dir.path / "soffice.log").string() + "' 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// Converts each input to xlsx again in out_dir, recalculated; false when it failed or timed out.
bool recalculate(const ScratchDir& dir, const std::vector<std::string>& inputs,
                 const std::string& out_dir) {
  return soffice_convert(dir, inputs, "xlsx", out_dir);
}

PartRows mixed_rows() {
  PartRows rows = testing::basic_rows();
  rows["IV"] = {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number",
                     "Total Transaction Amount", "Total TDS Deposited"}),
                row({"1", "BUYER LTD", "ABCDE1234F", "AK1", "1,23,456.78", "0.1"}),
                row({"Sr. No.", "Section", "Transaction Date", "Amount", "TDS Deposited"}),
                row({"1", "194IA", "01-Apr-2024", "-1,500.25", "0.1"}),
                row({"2", "194IA", "02-Apr-2024", "n/a", "0.2"}),
                row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number",
                     "Total Transaction Amount", "Total TDS Deposited"}),
                row({"2", "OTHER", "ABCDE9999F", "AK2", "99.99", "0.2"})};
  rows["VIII"] = {row({"Sr. No.", "Name of Deductee", "PAN of Deductee", "Total TDS Deposited"}),
                  row({"1", "DEE", "PAN1", "777.77"}), row({"Sr. No.", "Section", "Amount"}),
                  row({"1", "_x0041_", "3.333"})};
  return rows;
}

struct LibreOffice : ::testing::Test {
  static inline ScratchDir* dir = nullptr;
  static inline std::optional<xlsx::Workbook> ours, theirs, control;
  static inline double credit = 0;

  static void SetUpTestSuite() {
    if (!have_soffice()) return;
    dir = new ScratchDir();
    const std::string book = dir->file("book.xlsx");
    credit = build(mixed_rows(), {{"PAN", std::string("AAAPL1234C")}}, book).credit;

    // A control whose stored result is wrong on purpose: only a real recalculation fixes it.
    Sheet sheet = make_sheet("S");
    set_value(sheet, 1, 1, Value(2.0));
    set_value(sheet, 2, 1, Value(3.0));
    set_formula(sheet, 3, 1, "=SUM(A1:A2)", 999.0);
    const std::string stale = dir->file("stale.xlsx");
    testing::save_and_read(sheet, stale);

    const std::string out = dir->file("out");
    std::filesystem::create_directory(out);
    if (!recalculate(*dir, {book, stale}, out)) return;
    ours = xlsx::read_xlsx(book);
    theirs = xlsx::read_xlsx(out + "/book.xlsx");
    control = xlsx::read_xlsx(out + "/stale.xlsx");
  }

  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  void SetUp() override {
    if (!have_soffice()) GTEST_SKIP() << "soffice is not installed";
    ASSERT_TRUE(theirs && control) << "LibreOffice did not convert the workbooks";
  }
};

TEST_F(LibreOffice, RecalculatesOnLoad) {
  const auto* sum = control->sheet("S").at("A3");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->number, 5.0);
}

TEST_F(LibreOffice, EveryStoredResultIsWhatLibreOfficeComputes) {
  EXPECT_EQ(theirs->names(), ours->names());
  std::vector<std::string> checked;
  for (const auto& s : ours->sheets) {
    const auto& t = theirs->sheet(s.name);
    for (const auto& [pos, cell] : s.cells) {
      if (cell.formula.empty()) continue;
      const std::string where =
          s.name + "!" + column_letters(pos.second) + std::to_string(pos.first);
      const auto* lo = t.at(pos.first, pos.second);
      ASSERT_NE(lo, nullptr) << where;
      EXPECT_EQ(lo->formula, cell.formula) << where;
      EXPECT_EQ(lo->kind, xlsx::Kind::number) << where;
      EXPECT_NEAR(lo->number, cell.number, 1e-9 * std::max(1.0, std::fabs(cell.number))) << where;
      checked.push_back(where);
    }
  }
  // The TOTAL rows of Part I, IV, VI, VIII, X and Consolidated, and the note, were all seen.
  for (const char* where : {"Part I!C7", "Part IV!G5", "Part VIII!E4", "Part X!I8",
                            "Consolidated!H9", "Consolidated!H11"}) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), where), checked.end()) << where;
  }
  // And every TOTAL cell of the views, from their first amount column (D) to their last.
  for (const char* view : {"By Section", "By Quarter"}) {
    const auto& s = ours->sheet(view);
    int last_col = 1;
    while (s.at(2, last_col + 1)) ++last_col;
    for (int col = 4; col <= last_col; ++col) {
      const std::string where =
          std::string(view) + "!" + column_letters(col) + std::to_string(s.last_row());
      EXPECT_NE(std::find(checked.begin(), checked.end(), where), checked.end()) << where;
    }
  }
}

TEST_F(LibreOffice, CreditCellMatchesTheRecalculatedNote) {
  const auto& cons = theirs->sheet("Consolidated");
  const auto* note = cons.at(cons.last_row(), 8);
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(note->formula.rfind("=SUMIF(", 0), 0u);
  const auto& index = ours->sheet("Index");
  int credit_row = 0;
  for (int r = 1; r <= index.last_row(); ++r) {
    if (const auto* c = index.at(r, 2); c && c->text.rfind("TOTAL TAX CREDIT", 0) == 0)
      credit_row = r;
  }
  const auto* stored = index.at(credit_row, 8);
  ASSERT_NE(stored, nullptr);
  EXPECT_NEAR(stored->number, note->number, 0.005);
  EXPECT_EQ(stored->number, round2(credit));
  EXPECT_NEAR(note->number, 56930 + 50500 + 0.1 + 0.2, 1e-9);
}

TEST_F(LibreOffice, ReadsEveryTextAsWritten) {
  for (const auto& s : ours->sheets) {
    const auto& t = theirs->sheet(s.name);
    for (const auto& [pos, cell] : s.cells) {
      if (cell.kind != xlsx::Kind::text || !cell.formula.empty()) continue;
      const auto* lo = t.at(pos.first, pos.second);
      ASSERT_NE(lo, nullptr);
      EXPECT_EQ(lo->text, cell.text) << s.name << " " << pos.first << "," << pos.second;
    }
  }
  EXPECT_EQ(theirs->sheet("Part VIII").at("D3")->text, "_x0041_");
}

bool have_poppler() {
  return std::system(
             "command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

// Standard output of a command; empty when it failed.
std::string output_of(const std::string& cmd) {
  std::string out;
  FILE* pipe = ::popen(cmd.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  return ::pclose(pipe) == 0 ? out : std::string();
}

// A printed page: its text as laid out, and its size in points.
struct PrintedPage {
  std::string text;
  double width = 0;
  double height = 0;
};

// The pages of a PDF, through pdftotext -layout (pages end in a form feed) and pdfinfo.
std::vector<PrintedPage> printed_pages(const std::string& pdf) {
  std::vector<PrintedPage> pages;
  std::istringstream text(output_of("pdftotext -layout '" + pdf + "' -"));
  for (std::string page; std::getline(text, page, '\f');) pages.push_back(PrintedPage{page});
  if (!pages.empty() && pages.back().text.find_first_not_of(" \n") == std::string::npos)
    pages.pop_back();
  const std::string info =
      output_of("pdfinfo -f 1 -l " + std::to_string(pages.size()) + " '" + pdf + "'");
  const std::regex size_line(R"(Page +(\d+) size: +([\d.]+) x ([\d.]+) pts)");
  for (std::sregex_iterator it(info.begin(), info.end(), size_line), end; it != end; ++it) {
    const auto k = std::stoul((*it)[1]) - 1;
    if (k >= pages.size()) continue;
    pages[k].width = std::stod((*it)[2]);
    pages[k].height = std::stod((*it)[3]);
  }
  return pages;
}

bool holds(const PrintedPage& page, const std::string& text) {
  return page.text.find(text) != std::string::npos;
}

// A statement with a long wide part (Part I: eleven columns, 400 transactions with the remarks
// "R0001" to "R0400") and a long narrow one (Part II: three columns, 300 transactions with the
// sections "S001" to "S300"), saved and printed to PDF by LibreOffice as a whole workbook.
struct LibreOfficePrint : ::testing::Test {
  static constexpr int WIDE_ROWS = 400;
  static constexpr int NARROW_ROWS = 300;
  static inline ScratchDir* dir = nullptr;
  static inline std::vector<PrintedPage> pages;

  static std::string numbered(char letter, int i, int digits) {
    std::string n = std::to_string(i);
    return letter + std::string(static_cast<std::size_t>(digits) - n.size(), '0') + n;
  }

  static void SetUpTestSuite() {
    if (!have_soffice() || !have_poppler()) return;
    dir = new ScratchDir();
    PartRows rows;
    auto& wide = rows["I"];
    wide = {testing::PART_I_ROWS[0],
            row({"1", "ACME LIMITED", "TANA12345B", "1.00", "1.00", "1.00"}),
            testing::PART_I_ROWS[2]};
    for (int i = 1; i <= WIDE_ROWS; ++i) {
      wide.push_back(RawRow{std::to_string(i), "194A", "31-Mar-2025", "F", "15-May-2025",
                            numbered('R', i, 4), "12,500.00", "1,250.00", "1,250.00"});
    }
    auto& narrow = rows["II"];
    narrow = {row({"Sr. No.", "Section", "Amount"})};
    for (int i = 1; i <= NARROW_ROWS; ++i)
      narrow.push_back(RawRow{std::to_string(i), numbered('S', i, 3), "5.00"});
    const std::string book = dir->file("book.xlsx");
    build(rows, {}, book);
    const std::string out = dir->file("out");
    std::filesystem::create_directory(out);
    if (!soffice_convert(*dir, {book}, "pdf", out)) return;
    pages = printed_pages(out + "/book.pdf");
  }

  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }

  void SetUp() override {
    if (!have_soffice()) GTEST_SKIP() << "soffice is not installed";
    if (!have_poppler()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
    ASSERT_FALSE(pages.empty()) << "LibreOffice did not print the workbook";
  }

  // The pages whose footer names the sheet, in order.
  static std::vector<const PrintedPage*> pages_of(const std::string& sheet) {
    std::vector<const PrintedPage*> out;
    const std::regex footer("(^|\n) *" + sheet + " {2,}Page \\d+ of \\d+ *(\n|$)");
    for (const auto& p : pages) {
      if (std::regex_search(p.text, footer)) out.push_back(&p);
    }
    return out;
  }
};

TEST_F(LibreOfficePrint, EveryPageIsA4WithItsSheetAndNumberInTheFooter) {
  const std::string total = std::to_string(pages.size());
  std::size_t named = 0;
  for (const char* sheet :
       {"Index", "Part I", "Part II", "Consolidated", "By Section", "By Quarter"}) {
    named += pages_of(sheet).size();
  }
  EXPECT_EQ(named, pages.size()) << "every page's footer names one sheet";
  for (std::size_t k = 0; k < pages.size(); ++k) {
    SCOPED_TRACE("page " + std::to_string(k + 1));
    EXPECT_TRUE(holds(pages[k], "Page " + std::to_string(k + 1) + " of " + total));
    const double short_side = std::min(pages[k].width, pages[k].height);
    const double long_side = std::max(pages[k].width, pages[k].height);
    EXPECT_NEAR(short_side, 595.3, 1);  // A4: 210 x 297 mm
    EXPECT_NEAR(long_side, 841.9, 1);
  }
}

TEST_F(LibreOfficePrint, LongWideSheetPrintsOnePageWideInLandscapeWithItsHeadingOnEveryPage) {
  const auto part = pages_of("Part I");
  ASSERT_GE(part.size(), 2u) << "400 rows take more than one page";
  int next = 1;  // the next remark expected, in order
  for (std::size_t k = 0; k < part.size(); ++k) {
    SCOPED_TRACE("page " + std::to_string(k + 1) + " of Part I");
    const PrintedPage& p = *part[k];
    EXPECT_GT(p.width, p.height) << "landscape";
    EXPECT_TRUE(holds(p, "Tax Deducted at Source"));  // the title row
    // The header row, its first and last columns alike: no column went to a page of its own.
    EXPECT_TRUE(holds(p, "Party Name"));
    EXPECT_TRUE(holds(p, "Amount Paid / Credited"));
    EXPECT_TRUE(holds(p, "TDS Deposited"));
    // Every page carries data rows, and they follow on from the page before.
    const int first = next;
    while (next <= WIDE_ROWS && holds(p, numbered('R', next, 4))) ++next;
    EXPECT_GT(next, first) << "no data row from R" << first;
  }
  EXPECT_EQ(next, WIDE_ROWS + 1) << "every data row printed once, in order";
  EXPECT_TRUE(holds(*part.back(), "TOTAL"));
}

TEST_F(LibreOfficePrint, LongNarrowSheetPrintsInPortraitWithItsHeadingOnEveryPage) {
  const auto part = pages_of("Part II");
  ASSERT_GE(part.size(), 2u) << "300 rows take more than one page";
  int next = 1;
  for (std::size_t k = 0; k < part.size(); ++k) {
    SCOPED_TRACE("page " + std::to_string(k + 1) + " of Part II");
    const PrintedPage& p = *part[k];
    EXPECT_LT(p.width, p.height) << "portrait";
    EXPECT_TRUE(holds(p, "TDS for 15G / 15H"));
    EXPECT_TRUE(holds(p, "Sr. No.") && holds(p, "Section") && holds(p, "Amount"));
    const int first = next;
    while (next <= NARROW_ROWS && holds(p, numbered('S', next, 3))) ++next;
    EXPECT_GT(next, first) << "no data row from S" << first;
  }
  EXPECT_EQ(next, NARROW_ROWS + 1) << "every data row printed once, in order";
}

}  // namespace
}  // namespace form26as
