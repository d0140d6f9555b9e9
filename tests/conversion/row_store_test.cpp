// Part rows kept in temporary files: read back exactly, as often as needed, leaving no file.
#include <gtest/gtest.h>

#include "conversion/row_store.h"
#include "workbook/helpers.h"
#include "workbook/sample_rows.h"

namespace form26as {
namespace {

using testing::basic_rows;
using testing::build;
using testing::Built;
using testing::ScratchDir;

std::vector<RawRow> read_all(const PartSource& source, const std::string& numeral) {
  std::vector<RawRow> rows;
  RowCursor cursor = source(numeral);
  while (const RawRow* r = cursor()) rows.push_back(*r);
  return rows;
}

TEST(RowStore, GivesBackEveryRowExactlyAndAgain) {
  ScratchDir dir;
  RowStore store = open_row_store(dir.file("out.xlsx"));
  const std::string long_text(100000, 'x');
  const std::vector<RawRow> first = {
      RawRow{},                                                      // a row without cells
      RawRow{std::nullopt, std::string(), std::string("a")},         // absent and empty kept apart
      RawRow{std::string("\xE0\xA4\xB0\xE0\xA5\x81 \xE2\x82\xB9"), long_text},  // UTF-8, a long text
      RawRow{std::string("nul\0inside", 10), std::nullopt},
  };
  const std::vector<RawRow> second = {RawRow{std::string("later page")}};
  store_rows(store, "I", first);
  store_rows(store, "X", {RawRow{std::string("part X")}});
  store_rows(store, "I", second);
  store_rows(store, "II", {});

  std::vector<RawRow> want = first;
  want.insert(want.end(), second.begin(), second.end());
  PartSource source = source_of(store);
  EXPECT_EQ(read_all(source, "I"), want);
  EXPECT_EQ(read_all(source, "I"), want);  // a second reading from the start
  EXPECT_EQ(read_all(source, "X"), std::vector<RawRow>{RawRow{std::string("part X")}});
  EXPECT_TRUE(read_all(source, "II").empty());
  EXPECT_TRUE(read_all(source, "V").empty());
  // The files have no name: nothing shows in the folder, before or after.
  EXPECT_TRUE(dir.entries().empty());
}

TEST(RowStore, BuildsTheSameWorkbookAsRowsInMemory) {
  ScratchDir dir;
  const PartRows rows = basic_rows();
  RowStore store = open_row_store(dir.file("stored.xlsx"));
  for (const auto& [numeral, part] : rows) store_rows(store, numeral, part);
  const Tally stored = build_workbook(NUMBERED, source_of(store), {}, dir.file("stored.xlsx"));
  const Built in_memory = build(rows, {}, dir.file("memory.xlsx"));

  EXPECT_EQ(credit_total(stored), in_memory.credit);
  ASSERT_EQ(stored.parts.size(), in_memory.tally.parts.size());
  for (std::size_t k = 0; k < stored.parts.size(); ++k) {
    EXPECT_EQ(stored.parts[k].transactions, in_memory.tally.parts[k].transactions);
  }
  const xlsx::Workbook a = xlsx::read_xlsx(dir.file("stored.xlsx"));
  const xlsx::Workbook b = xlsx::read_xlsx(dir.file("memory.xlsx"));
  ASSERT_EQ(a.names(), b.names());
  for (const auto& sheet : a.sheets) {
    const auto& other = b.sheet(sheet.name);
    ASSERT_EQ(sheet.cells.size(), other.cells.size()) << sheet.name;
    for (const auto& [at, cell] : sheet.cells) {
      const auto* o = other.at(at.first, at.second);
      ASSERT_NE(o, nullptr) << sheet.name;
      EXPECT_EQ(cell.text, o->text);
      EXPECT_EQ(cell.number, o->number);
      EXPECT_EQ(cell.formula, o->formula);
    }
  }
}

TEST(RowStore, AFolderThatCannotHoldFilesFailsAtOnce) {
  ScratchDir dir;
  EXPECT_THROW(open_row_store(dir.file("missing/out.xlsx")), WorkbookError);
}

}  // namespace
}  // namespace form26as
