// Every part of the workbooks the program writes is one the save's scan vouches for, so no part of
// ours is left for the slower full parse after packing: every preset statement of the generator,
// and the reconcile statement with and without books.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "conversion/convert.h"
#include "recon_books.h"
#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"
#include "workbook/xml_scan.h"

using namespace form26as;
namespace gen = form26as::gen;
namespace fs = std::filesystem;

namespace {

struct Folder : form26as::testing::ScratchFolder {
  Folder() : ScratchFolder("parts_test") {}
};

gen::Statement empty() {
  gen::Statement s;
  s.sections = gen::empty_parts();
  return s;
}

gen::Statement no_tables() {
  gen::Statement s;
  s.page_header = false;
  s.sections.push_back(gen::TextSection{{"A page of text without any table."}});
  return s;
}

struct Preset {
  std::string name;
  gen::Statement (*make)();
  bool books;
};

const Preset PRESETS[] = {
    {"basic", gen::basic_statement, false},
    {"large", [] { return gen::large_statement(12); }, false},
    {"reconcile", gen::reconcile_statement, false},
    {"reconcile with books", gen::reconcile_statement, true},
    {"empty", empty, false},
    {"no-tables", no_tables, false},
    {"lettered-2023", gen::lettered_2023, false},
    {"lettered-2016", gen::lettered_2016, false},
    {"lettered-2021-short", gen::lettered_2021_short, false},
};

TEST(WorkbookParts, EveryPartOfEveryPresetIsVouchedForHoweverItIsSplit) {
  Folder dir;
  std::mt19937 random(26);
  for (const Preset& preset : PRESETS) {
    SCOPED_TRACE(preset.name);
    const std::string pdf = (dir.path / "s.pdf").string(), out = (dir.path / "s.xlsx").string();
    gen::draw_statement(preset.make(), pdf);
    std::optional<BooksRequest> books;
    if (preset.books) {
      recon_test::write_file(dir.path / "books.csv",
                             recon_test::books_text(recon_test::BOOK_ROWS, ','));
      books = BooksRequest{(dir.path / "books.csv").string(), std::nullopt, "", std::nullopt};
    }
    convert(pdf, out, std::nullopt, {}, books);
    const auto parts = xlsx::read_parts(out);
    ASSERT_GT(parts.size(), 8u);
    bool reconciliation = false;
    for (const auto& [name, bytes] : parts) {
      if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
      SCOPED_TRACE(name);
      reconciliation |= bytes.find("Reconciliation Lines") != std::string::npos;
      // As the library reads a part (64 KB at a time), a byte at a time, and in random pieces.
      for (int split = 0; split < 3; ++split) {
        XmlScan scan;
        std::uniform_int_distribution<std::size_t> size(1, 9000);
        for (std::size_t at = 0; at < bytes.size();) {
          const std::size_t n = std::min(bytes.size() - at, split == 0   ? 65536
                                                            : split == 1 ? 1
                                                                         : size(random));
          scan_xml(scan, bytes.data() + at, n);
          at += n;
        }
        EXPECT_TRUE(vouch_xml(scan)) << scan.why_not << ", split " << split;
      }
    }
    EXPECT_EQ(reconciliation, preset.books);
  }
}

}  // namespace
