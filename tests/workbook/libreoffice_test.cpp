// Opens saved workbooks in LibreOffice Calc with recalculation on load forced, saves them again,
// and checks that every stored formula result is what LibreOffice computes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "helpers.h"
#include "sample_rows.h"
#include "workbook/build_workbook.h"
#include "workbook/index_sheet.h"

namespace form26as {
namespace {

using testing::row;
using testing::build;
using testing::Built;
using testing::ScratchDir;

// A LibreOffice profile that recalculates every xlsx file on load (default: never).
const char* RECALC_ALWAYS = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";

bool have_soffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Converts each input to xlsx again in out_dir through LibreOffice; false when it failed or timed out.
bool recalculate(const ScratchDir& dir, const std::vector<std::string>& inputs, const std::string& out_dir) {
  const std::filesystem::path profile = dir.path / "profile";
  std::filesystem::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu") << RECALC_ALWAYS;
  std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" + profile.string() +
                    " --headless --norestore --nolockcheck --convert-to xlsx --outdir '" + out_dir + "'";
  for (const auto& in : inputs) cmd += " '" + in + "'";
  cmd += " >'" + (dir.path / "soffice.log").string() + "' 2>&1";
  return std::system(cmd.c_str()) == 0;
}

PartRows mixed_rows() {
  PartRows rows = testing::basic_rows();
  rows["IV"] = {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number", "Total Transaction Amount",
                     "Total TDS Deposited"}),
                row({"1", "BUYER LTD", "ABCDE1234F", "AK1", "1,23,456.78", "0.1"}),
                row({"Sr. No.", "Section", "Transaction Date", "Amount", "TDS Deposited"}),
                row({"1", "194IA", "01-Apr-2024", "-1,500.25", "0.1"}),
                row({"2", "194IA", "02-Apr-2024", "n/a", "0.2"}),
                row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number", "Total Transaction Amount",
                     "Total TDS Deposited"}),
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
      const std::string where = s.name + "!" + column_letters(pos.second) + std::to_string(pos.first);
      const auto* lo = t.at(pos.first, pos.second);
      ASSERT_NE(lo, nullptr) << where;
      EXPECT_EQ(lo->formula, cell.formula) << where;
      EXPECT_EQ(lo->kind, xlsx::Kind::number) << where;
      EXPECT_NEAR(lo->number, cell.number, 1e-9 * std::max(1.0, std::fabs(cell.number))) << where;
      checked.push_back(where);
    }
  }
  // The TOTAL rows of Part I, IV, VI, VIII, X and Consolidated, and the note, were all seen.
  for (const char* where : {"Part I!C7", "Part IV!G5", "Part VIII!E4", "Part X!I8", "Consolidated!H9", "Consolidated!H11"}) {
    EXPECT_NE(std::find(checked.begin(), checked.end(), where), checked.end()) << where;
  }
  // And every TOTAL cell of the views, from their first amount column (D) to their last.
  for (const char* view : {"By Section", "By Quarter"}) {
    const auto& s = ours->sheet(view);
    int last_col = 1;
    while (s.at(2, last_col + 1)) ++last_col;
    for (int col = 4; col <= last_col; ++col) {
      const std::string where = std::string(view) + "!" + column_letters(col) + std::to_string(s.last_row());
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
    if (const auto* c = index.at(r, 2); c && c->text.rfind("TOTAL TAX CREDIT", 0) == 0) credit_row = r;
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

}  // namespace
}  // namespace form26as
