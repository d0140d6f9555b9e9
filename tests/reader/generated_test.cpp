// Reads statements drawn by the project's generator and checks that the reader gathers exactly
// the rows and header details that were drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include "../support/scratch_folder.h"
#include "reader/reader.h"
#include "statement_gen/statement_gen.h"

using namespace form26as;
namespace gen = form26as::gen;
namespace fs = std::filesystem;

namespace {

using form26as::testing::ScratchFolder;

// Gathered rows and details must equal what was drawn, part by part and row by row.
void expect_read_as_drawn(const StatementContent& got, const gen::Expected& drawn,
                          const std::string& what) {
  EXPECT_EQ(got.meta, drawn.meta) << what;
  std::vector<std::string> got_parts, drawn_parts;
  for (const auto& [p, rows] : got.part_rows) got_parts.push_back(p);
  for (const auto& [p, rows] : drawn.part_rows) drawn_parts.push_back(p);
  ASSERT_EQ(got_parts, drawn_parts) << what;
  for (const auto& [part, rows] : drawn.part_rows) {
    const auto& read = got.part_rows.at(part);
    ASSERT_EQ(read.size(), rows.size()) << what << ", part " << part;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(read[i], rows[i]) << what << ", part " << part << ", row " << i;
    }
  }
}

gen::Party party(const std::string& name, int txns) {
  gen::Party p{{"1", name, "PNEM12345A", "1000.00", "100.00", "100.00"}, {}};
  for (int i = 1; i <= txns; ++i)
    p.txns.push_back({std::to_string(i), "194C", "01-Apr-2024", "F", "12-May-2024", "-", "500.00",
                      "50.00", "50.00"});
  return p;
}

gen::PartSection part_one(int parties) {
  gen::PartSection s;
  s.numeral = "I";
  for (int i = 0; i < parties; ++i)
    s.parties.push_back(party("MADE UP TRADERS " + std::to_string(i), 2));
  return s;
}

gen::GridCell cell(const std::string& text) {
  gen::GridCell c;
  c.text = text;
  return c;
}

gen::Grid small_grid(std::vector<std::vector<std::string>> rows) {
  gen::Grid g;
  g.widths.assign(rows.front().size(), 90);
  for (auto& r : rows) {
    gen::GridRow row;
    for (auto& text : r) row.cells.push_back(cell(text));
    g.rows.push_back(row);
  }
  return g;
}

}  // namespace

TEST(GeneratedStatements, PresetsReadAsDrawnWithEitherKindOfRule) {
  const ScratchFolder scratch("f26_reader");
  const fs::path& dir = scratch.path;
  struct Case {
    const char* name;
    gen::Statement statement;
    gen::RuleStyle rules;
  };
  const Case cases[] = {
      {"basic, stroked rules", gen::basic_statement(), gen::RuleStyle::stroked},
      {"basic, filled rules", gen::basic_statement(), gen::RuleStyle::filled},
      {"12 pages, grids running over page breaks", gen::large_statement(12),
       gen::RuleStyle::stroked},
  };
  for (const auto& c : cases) {
    const fs::path pdf = dir / "preset.pdf";
    gen::DrawOptions options;
    options.rules = c.rules;
    gen::DrawResult drawn = gen::draw_statement(c.statement, pdf.string(), options);
    ASSERT_FALSE(drawn.expected.part_rows.empty()) << c.name;
    int pages_seen = 0;
    auto got = read_pdf(pdf.string(), std::nullopt, [&](int read, int count) {
      EXPECT_EQ(read, pages_seen + 1);
      EXPECT_EQ(count, drawn.expected.pages);
      pages_seen = read;
    });
    EXPECT_EQ(pages_seen, drawn.expected.pages) << c.name;
    expect_read_as_drawn(got, drawn.expected, c.name);
  }
}

TEST(GeneratedStatements, HeadingsStopLinesAndDates) {
  const ScratchFolder scratch("f26_reader");
  const fs::path& dir = scratch.path;
  struct Case {
    const char* name;
    std::function<gen::Statement()> make;
    std::function<void(const StatementContent&)> extra;  // checks beyond "as drawn"
    bool as_drawn = true;  // false: a heading drawn inside a table's first row joins its cells
  };
  const std::vector<Case> cases = {
      {"the date on the next line",
       [] {
         gen::Statement s;
         s.data_updated = "Data updated till\n3-Aug-2024";
         s.sections = {part_one(1)};
         return s;
       },
       [](const StatementContent& c) { EXPECT_EQ(c.meta.at("Data updated till"), "3-Aug-2024"); }},
      {"a colon after the phrase gives no date",
       [] {
         gen::Statement s;
         s.data_updated = "Data updated till: 3-Aug-2024";
         s.sections = {part_one(1)};
         return s;
       },
       [](const StatementContent& c) { EXPECT_EQ(c.meta.count("Data updated till"), 0u); }},
      {"a date with slashes gives the digits before the first slash",
       [] {
         gen::Statement s;
         s.data_updated = "Data updated till 03/08/2024";
         s.sections = {part_one(1)};
         return s;
       },
       [](const StatementContent& c) { EXPECT_EQ(c.meta.at("Data updated till"), "03"); }},
      {"PART-B changes nothing, PART-XI takes its own tables, the stop line drops the rest",
       [] {
         gen::Statement s;
         s.sections = {
             part_one(1),
             gen::TextSection{{"PART-B Some other heading"}},
             gen::GridSection{small_grid({{"Sr. No.", "Value"}, {"1", "under I"}})},
             gen::TextSection{{"PART-XI Extra"}},
             gen::GridSection{small_grid({{"Sr. No.", "Value"}, {"1", "under XI"}})},
             gen::TextSection{{"Contact Information"}},
             gen::GridSection{small_grid({{"dropped", "table"}})},
             gen::PageBreak{},
             gen::GridSection{small_grid({{"still", "dropped"}})},
             gen::TextSection{{"PART-II-Details of Tax Deducted at Source for 15G / 15H"}},
             gen::GridSection{small_grid({{"Sr. No.", "Value"}, {"1", "under II"}})}};
         return s;
       },
       [](const StatementContent& c) {
         EXPECT_EQ(c.part_rows.at("I").back(), (RawRow{"1", "under I"}));
         EXPECT_EQ(c.part_rows.at("XI").back(), (RawRow{"1", "under XI"}));
         EXPECT_EQ(c.part_rows.at("II").back(), (RawRow{"1", "under II"}));
         for (const auto& [part, rows] : c.part_rows)
           for (const auto& row : rows) EXPECT_NE(row.front(), "dropped") << part;
       }},
      {"a table whose top equals a heading's top belongs to that heading",
       [] {
         gen::Statement s;
         gen::TextSection heading{{"PART-VII- Details of Paid Refund"}};
         heading.advance = false;
         gen::Grid g = small_grid({{"Sr. No.", "Mode"}, {"1", "ECS"}});
         g.rows.insert(g.rows.begin(), gen::GridRow{{cell(""), cell("")}, 14});
         s.sections = {part_one(1), heading, gen::GridSection{g}};
         return s;
       },
       [](const StatementContent& c) {
         ASSERT_EQ(c.part_rows.count("VII"), 1u);
         EXPECT_EQ(c.part_rows.at("VII").back(), (RawRow{"1", "ECS"}));
         EXPECT_NE(c.part_rows.at("I").back(), (RawRow{"1", "ECS"}));
       },
       false},
      {"a table whose top equals the stop line's top is dropped",
       [] {
         gen::Statement s;
         gen::TextSection stop{{"Contact Information"}};
         stop.advance = false;
         gen::Grid g = small_grid({{"Sr. No.", "Mode"}, {"1", "ECS"}});
         g.rows.insert(g.rows.begin(), gen::GridRow{{cell(""), cell("")}, 14});
         s.sections = {part_one(1), stop, gen::GridSection{g}};
         return s;
       },
       [](const StatementContent& c) {
         EXPECT_NE(c.part_rows.at("I").back(), (RawRow{"1", "ECS"}));
         EXPECT_EQ(c.part_rows.size(), 1u);
       },
       false},
      {"header labels: a label in the last cell gives absent, a later label wins",
       [] {
         gen::Statement s;
         s.page_header = false;
         s.sections = {
             gen::GridSection{small_grid({{"Financial Year", "2023-24", "Assessment Year"}})},
             gen::GridSection{small_grid({{"Financial Year", "2024-25", "Name of Assessee"}})},
             part_one(1)};
         return s;
       },
       [](const StatementContent& c) {
         EXPECT_EQ(c.meta.at("Financial Year"), "2024-25");
         EXPECT_EQ(c.meta.at("Assessment Year"), std::nullopt);
         EXPECT_EQ(c.meta.at("Name of Assessee"), std::nullopt);
       }},
      {"empty parts on page 1 do not overwrite the header details",
       [] {
         gen::Statement s;
         s.sections = gen::empty_parts();
         return s;
       },
       [](const StatementContent& c) {
         EXPECT_EQ(c.meta.at("Assessment Year"), "2025-26");
         EXPECT_EQ(c.meta.at("Financial Year"), "2024-25");
       }},
      {"one page without tables",
       [] {
         gen::Statement s;
         s.page_header = false;
         s.sections = {
             gen::TextSection{{"Data updated till 1-Jan-2025", "PART-I - nothing below"}}};
         return s;
       },
       [](const StatementContent& c) {
         EXPECT_TRUE(c.part_rows.empty());
         EXPECT_EQ(c.meta.size(), 1u);
       }},
  };
  for (const auto& c : cases) {
    const fs::path pdf = dir / "custom.pdf";
    gen::DrawResult drawn = gen::draw_statement(c.make(), pdf.string());
    auto got = read_pdf(pdf.string());
    if (c.as_drawn) expect_read_as_drawn(got, drawn.expected, c.name);
    c.extra(got);
  }
}

TEST(GeneratedStatements, Passwords) {
  const ScratchFolder scratch("f26_reader");
  const fs::path& dir = scratch.path;
  const fs::path pdf = dir / "plain.pdf", locked = dir / "locked.pdf";
  gen::DrawResult drawn = gen::draw_statement(gen::basic_statement(), pdf.string());
  gen::encrypt_pdf(pdf.string(), locked.string(), "16061977");
  EXPECT_THROW(read_pdf(locked.string()), pdf::PasswordRequired);
  try {
    read_pdf(locked.string(), std::string("01011990"));
    ADD_FAILURE() << "a wrong password opened the statement";
  } catch (const pdf::WrongPassword& e) {
    EXPECT_EQ(std::string(e.what()).find("01011990"), std::string::npos);
  }
  expect_read_as_drawn(read_pdf(locked.string(), std::string("16061977")), drawn.expected,
                       "right password");
  // A password given for a statement that has none is not in the way.
  expect_read_as_drawn(read_pdf(pdf.string(), std::string("16061977")), drawn.expected,
                       "unneeded password");
}
