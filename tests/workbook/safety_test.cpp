// Texts that must survive the file exactly, values that cannot be stored, and the atomic save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "helpers.h"
#include "workbook/build_workbook.h"
#include "workbook/errors.h"
#include "workbook/save.h"

namespace form26as {
namespace {

using testing::build;
using testing::Built;
using testing::row;
using testing::ScratchDir;
using xlsx::Kind;

// Reads the bytes unchanged, so a comparison is exact. A file that cannot be opened gives an empty
// string instead of an error, so comparing the result with the expected text also catches a file
// that has vanished.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary: it is flushed and closed at the end of the statement, so the text is
// on disk before the next call looks at the path. An existing file is truncated first.
void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Part X rows with one text column holding each of texts.
PartRows flat_rows(const std::vector<std::string>& texts) {
  // The headers come first because the sheet puts a title in row 1 and these headers in row 2. The
  // text at index i therefore lands in column B of row i + 3: the first in B3, the second in B4.
  std::vector<RawRow> rows = {row({"Sr. No.", "Text"})};
  for (std::size_t i = 0; i < texts.size(); ++i) rows.push_back({std::to_string(i + 1), texts[i]});
  return {{"X", rows}};
}

TEST(TextSafety, StatementTextsRoundTripExactly) {
  struct Case {
    std::string in, out;
  };
  // Texts of the form _xHHHH_ look like the escapes a workbook uses for characters, so one stored
  // as it stands would read back as "A" for _x0041_. The control-character literal is split before
  // "end" because a hex escape would otherwise swallow the "e". In the invalid UTF-8 case, 0xFF,
  // 0xFE and the unfinished 0xC3 each become one U+FFFD, so three bad bytes give three
  // replacements.
  const std::vector<Case> cases = {
      {"_x0041_", "_x0041_"},
      {"A_x000D_B_x005f_", "A_x000D_B_x005f_"},
      {"_x005F_", "_x005F_"},
      {"=1+2", "=1+2"},
      {"=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")"},
      {"+91 98", "+91 98"},
      {"ctl\x01\x1f"
       "end",
       "ctl\x01\x1f"
       "end"},
      {"\xEF\xBF\xBE and \xEF\xBF\xBF", "\xEF\xBF\xBE and \xEF\xBF\xBF"},
      {"₹ १२३ 😀 ünïcödé", "₹ १२३ 😀 ünïcödé"},
      {"bad \xff\xfe utf8 \xC3",
       "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8 \xEF\xBF\xBD"},  // replaced, not dropped
      {"<&>\"'", "<&>\"'"},
      {"cr\rlf\ncrlf\r\ntab\t", "cr\rlf\ncrlf\r\ntab\t"},
      {"  lead and trail  ", "  lead and trail  "},
  };
  std::vector<std::string> texts;
  for (const auto& c : cases) texts.push_back(c.in);
  ScratchDir dir;
  const std::string path = dir.file("t.xlsx");
  // The header value combines both traps, an escape look-alike and a formula look-alike. It takes
  // another route than the part rows and is checked in Index B3.
  build(flat_rows(texts), {{"Name of Assessee", std::string("_x0041_ =SUM(1)")}}, path);
  const auto book = xlsx::read_xlsx(path);
  const auto& s = book.sheet("Part X");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto* cell = s.at(3 + static_cast<int>(i), 2);
    ASSERT_NE(cell, nullptr);
    // The kind and the empty formula are checked as well as the text, since "=1+2" stored as a
    // formula would be calculated when the workbook is opened.
    EXPECT_EQ(cell->kind, Kind::text) << i;
    EXPECT_EQ(cell->formula, "") << i;
    EXPECT_EQ(cell->text, cases[i].out) << i;
  }
  EXPECT_EQ(book.sheet("Index").at("B3")->text, "_x0041_ =SUM(1)");
}

TEST(TextSafety, LongestTextIsKeptWholeAndALongerOneFailsTheConversion) {
  ScratchDir dir;
  const std::string path = dir.file("t.xlsx");
  // 32,767 characters is the most an Excel cell can hold.
  const std::string longest(32767, 'a');
  build(flat_rows({longest}), {}, path);
  EXPECT_EQ(xlsx::read_xlsx(path).sheet("Part X").at("B3")->text, longest);

  spit(path, "previous workbook");
  // The é is one character but two bytes in UTF-8: the text has 32,768 characters and 32,769
  // bytes. The count expected in the message thus shows that characters are counted, not bytes.
  const std::string too_long = std::string(32767, 'b') + "é";
  try {
    build(flat_rows({"short", too_long}), {}, path);
    FAIL() << "an over-long text must fail the conversion";
  } catch (const WorkbookError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("cannot write " + path), std::string::npos) << what;
    EXPECT_NE(what.find("'Part X' cell B4"), std::string::npos) << what;
    EXPECT_NE(what.find("32,768 characters"), std::string::npos) << what;
  }
  // The failure comes after an acceptable row, yet the earlier file keeps its content, and the
  // folder listing shows that no temporary file stays behind.
  EXPECT_EQ(slurp(path), "previous workbook");
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"t.xlsx"});
}

TEST(TextSafety, TotalsBeyondTheRangeOfANumberFailInsteadOfWritingInfinity) {
  ScratchDir dir;
  const std::string path = dir.file("t.xlsx");
  // Each amount is still a finite double, so the rows themselves are valid. Only the sum, 2e308,
  // passes the largest double of about 1.8e308. With data in rows 3 and 4 the TOTAL is in row 5,
  // hence B5 in the message.
  const std::string huge = "1" + std::string(308, '0');  // 1e308: two of them overflow
  PartRows rows = {
      {"X", {row({"Sr. No.", "Amount"}), {std::string("1"), huge}, {std::string("2"), huge}}}};
  try {
    build(rows, {}, path);
    FAIL() << "an infinite total must not be written";
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find("'Part X' cell B5"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(AtomicSave, ReplacesAnExistingFileAndLeavesNothingElse) {
  ScratchDir dir;
  const std::string path = dir.file("out.xlsx");
  spit(path, "old");
  ::chmod(path.c_str(), 0640);
  Built r = build(flat_rows({"x"}), {}, path);
  EXPECT_EQ(r.tally.parts.size(), 10u);
  EXPECT_TRUE(xlsx::read_xlsx(path).has("Part X"));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"out.xlsx"});
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(AtomicSave, UnwritableOutputsFailBeforeAnyWork) {
  ScratchDir dir;
  spit(dir.file("plain"), "a file");
  std::filesystem::create_directory(dir.file("folder.xlsx"));
  struct Case {
    std::string path;
    std::string why;
  };
  const std::vector<Case> cases = {
      {dir.file("missing/out.xlsx"), "does not exist"},
      {dir.file("plain/out.xlsx"), "is not a folder"},
      {dir.file("folder.xlsx"), "a folder of that name"},
      {"/proc/out.xlsx", ""},
      {"", "no output path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The first pass calls plan_save alone and the second the whole build, so both must refuse the
    // path with the same kind of message.
    for (int call = 0; call < 2; ++call) {
      try {
        if (call == 0)
          plan_save(c.path);
        else
          build(flat_rows({"x"}), {}, c.path);
        ADD_FAILURE() << "no error";
      } catch (const WorkbookError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("cannot write ", 0), 0u) << what;
        EXPECT_NE(what.find(c.why), std::string::npos) << what;
      }
    }
  }
  auto entries = dir.entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"folder.xlsx", "plain"}));
}

}  // namespace
}  // namespace form26as
