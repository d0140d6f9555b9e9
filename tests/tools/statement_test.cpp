// Statements drawn whole: the rows and header details a reader must find, the presets, variants.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "pdf_probe.h"
#include "statement_gen/statement_gen.h"

using namespace form26as::gen;
using std::nullopt;

namespace {

PartSection part_one(int parties) {
  PartSection p;
  p.numeral = "I";
  for (int i = 0; i < parties; ++i) p.parties.push_back(part1_party(i, 2));
  return p;
}

// A heading row and one data row in two columns. The row {"1", "x"} is what the tests look for to
// see where the grid was gathered.
GridSection small_grid() {
  GridSection g;
  g.grid.widths = {60, 60};
  GridCell a, b, c, d;
  a.text = "Sr. No.";
  b.text = "Value";
  c.text = "1";
  d.text = "x";
  g.grid.rows = {GridRow{{a, b}}, GridRow{{c, d}}};
  return g;
}

}  // namespace

TEST(BasicPreset, PartOneShapeHeaderDetailsAndPageBreak) {
  const Statement s = basic_statement();
  const std::string path = temp_pdf("basic.pdf");
  const DrawResult r = draw_statement(s, path);
  EXPECT_EQ(r.expected.pages, 3);
  EXPECT_EQ(page_count(path), 3);

  const auto& one = r.expected.part_rows.at("I");
  ASSERT_EQ(one.size(), 10u);  // 2 x (party header, party row, transaction header, 2 transactions)
  // The three nullopt entries keep this row at nine positions, the same width as the transaction
  // rows, so the TAN stays at index 5.
  const ReadRow party_header = {"Sr. No.",
                                "Name of Deductor",
                                nullopt,
                                nullopt,
                                nullopt,
                                "TAN of Deductor",
                                "Total Amount Paid/ Credited",
                                "Total Tax Deducted #",
                                "Total TDS Deposited"};
  const ReadRow txn_header = {
      "Sr. No.",         "Section 1", "Transaction Date",       "Status of Booking*",
      "Date of Booking", "Remarks**", "Amount Paid / Credited", "Tax Deducted ##",
      "TDS Deposited"};
  // Each deductor takes five rows, so the blocks start at 0 and 5: offset 0 is the party header, 1
  // the party, 2 the transaction header, 3 and 4 the transactions.
  for (std::size_t block : {0u, 5u}) {
    EXPECT_EQ(one[block], party_header);
    EXPECT_EQ(one[block + 2], txn_header);
    const ReadRow& party = one[block + 1];
    EXPECT_EQ(party[0], block ? "2" : "1");
    EXPECT_EQ(party[2], nullopt);
    EXPECT_EQ(party[4], nullopt);
    EXPECT_EQ(party[5]->size(), 10u);  // a TAN
    for (std::size_t t : {3u, 4u}) {
      ASSERT_EQ(one[block + t].size(), 9u);
      for (const ReadCell& cell : one[block + t]) EXPECT_TRUE(cell && !cell->empty());
    }
  }
  // The second deductor's name wraps in the PDF and reads back as one cleaned text.
  const auto& party_rows = s.sections[0].part.parties;
  // Row 6 is the second block's party row (5 + 1), compared with the name as the statement holds
  // it.
  EXPECT_EQ(one[6][1], party_rows[1].cells[1]);

  // Every part has rows; the back matter's tables belong to none.
  std::set<std::string> parts;
  for (const auto& [numeral, rows] : r.expected.part_rows) parts.insert(numeral);
  EXPECT_EQ(parts,
            (std::set<std::string>{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"}));
  EXPECT_EQ(r.expected.part_rows.at("X").size(), 9u);  // 2 years x 3 rows + 3 TAN rows
  EXPECT_EQ(r.expected.part_rows.at("IV").back()[0], "Gross Total Across Deductor(s)");

  const std::map<std::string, ReadCell> meta = {
      {"Data updated till", "6-Jul-2025"},
      {"PAN", s.pan},
      {"Financial Year", s.financial_year},
      {"Assessment Year", s.assessment_year},
      {"Name of Assessee", s.name},
      {"Address", "HOUSE 4, LAKE VIEW ROAD BHOPAL, MADHYA PRADESH, 462001"}};
  EXPECT_EQ(r.expected.meta, meta);

  std::vector<int> vi_pages;
  for (const Placement& p : r.placements)
    if (p.kind == Placement::table && p.numeral == "VI") vi_pages.push_back(p.page);
  // Placement pages count from 0, so Part VI has one piece on the first page and one on the
  // second.
  EXPECT_EQ(vi_pages, (std::vector<int>{0, 1}));

  // Measuring alone gives the same answer as drawing.
  const Expected measured = expected_rows(s);
  // expected_rows takes no output path, so this ties the measuring route to the drawing route; a
  // layout change in one alone shows up here.
  EXPECT_EQ(measured.part_rows, r.expected.part_rows);
  EXPECT_EQ(measured.meta, r.expected.meta);
}

// Every free text line the drawer reports lies where MuPDF reads it, on every page.
TEST(BasicPreset, ReportedLinesAreWhereMuPdfFindsThem) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  const std::string path = temp_pdf("basic_lines.pdf");
  const DrawResult r = draw_statement(basic_statement(), path);
  std::vector<std::vector<ProbeLine>> pages;
  // The probe counts pages from 1 and placements count from 0: page p lands at index p - 1, which
  // lets pl.page index the vector directly.
  for (int p = 1; p <= r.expected.pages; ++p) pages.push_back(probe_lines(path, p));
  int checked = 0;
  for (const Placement& pl : r.placements) {
    if (pl.kind != Placement::line || pl.text.empty()) continue;
    bool found = false;
    // A MuPDF line may hold more than the reported text, so containment is enough, but its top
    // must agree within 0.05.
    for (const ProbeLine& l : pages[static_cast<std::size_t>(pl.page)])
      found =
          found || (l.text.find(pl.text) != std::string::npos && std::abs(l.top - pl.top) < 0.05);
    EXPECT_TRUE(found) << "page " << pl.page << " top " << pl.top << ": " << pl.text;
    ++checked;
  }
  // Without a lower bound the test would pass when no line is reported at all.
  EXPECT_GT(checked, 20);
}

// Free lines steer a reader as its rules say: which part a following grid is gathered under.
TEST(Statement, FreeLinesSteerWhereGridsAreGathered) {
  struct Case {
    const char* line;
    const char* part;  // "" : the grid is dropped
  };
  const Case cases[] = {
      {"PART-B something", "I"}, {"PARTIAL summary", "I"},    {"PART-XI Extra", "XI"},
      {"PART - IV", "IV"},       {"Contact Information", ""}, {"PART-IVA notes", "I"},
  };
  for (const Case& k : cases) {
    Statement s;
    s.sections.push_back(part_one(1));
    s.sections.push_back(TextSection{{k.line}});
    s.sections.push_back(small_grid());
    const Expected e = expected_rows(s);
    // One party: its header, its own row, the transaction header and two transactions.
    const std::size_t part_one_rows = 5;
    std::size_t gathered = 0;
    for (const auto& [numeral, rows] : e.part_rows) gathered += rows.size();
    if (std::string(k.part).empty()) {
      EXPECT_EQ(gathered, part_one_rows) << k.line;
    } else {
      ASSERT_TRUE(e.part_rows.count(k.part)) << k.line;
      EXPECT_EQ(e.part_rows.at(k.part).back(), (ReadRow{"1", "x"})) << k.line;
      EXPECT_EQ(gathered, part_one_rows + 2) << k.line;
    }
  }
}

// The date is read only where it directly follows the words, and only as far as its letters,
// digits and hyphens go.
TEST(Statement, DataUpdatedTillVariants) {
  struct Case {
    const char* line;
    ReadCell date;  // nullopt: the key is missing
  };
  // A colon after "till" loses the key, slashes or dots cut the value to its first piece
  // ("06/07/2024" gives "06"), and a line break serves as well as a space.
  const Case cases[] = {
      {"Data updated till 6-Jul-2024", "6-Jul-2024"},
      {"Data updated till: 6-Jul-2024", nullopt},
      {"Data updated till 06/07/2024", "06"},
      {"Data updated till 6.7.2024", "6"},
      {"Data updated till\n13-Aug-2024", "13-Aug-2024"},
  };
  for (const Case& k : cases) {
    Statement s;
    s.data_updated = k.line;
    const Expected e = expected_rows(s);
    const auto it = e.meta.find("Data updated till");
    EXPECT_EQ(it == e.meta.end() ? nullopt : it->second, k.date) << k.line;
    // The PAN must still be read when the date line gives nothing.
    EXPECT_EQ(e.meta.at("PAN"), s.pan);
  }
}

TEST(Statement, EmptyPartsAndAPageWithoutTables) {
  Statement s;
  s.sections = empty_parts();
  const Expected e = expected_rows(s);
  // An empty block part: header row, blank row, transaction header (and its Gross Total row).
  const auto& two = e.part_rows.at("II");
  ASSERT_EQ(two.size(), 3u);
  EXPECT_EQ(two[1], (ReadRow{"", "", nullopt, nullopt, "", "", "", ""}));
  EXPECT_EQ(e.part_rows.at("IX").size(), 5u);
  EXPECT_EQ(e.part_rows.at("VII").size(), 1u);

  // Without the page header the PAN, years, name and address are gone, but the data_updated line
  // is still drawn, so one detail is left.
  Statement bare;
  bare.page_header = false;
  bare.sections.push_back(TextSection{{"Just a line of text."}});
  const Expected b = expected_rows(bare);
  EXPECT_EQ(b.pages, 1);
  EXPECT_TRUE(b.part_rows.empty());
  EXPECT_EQ(b.meta, (std::map<std::string, ReadCell>{{"Data updated till", "6-Jul-2025"}}));
}

// Two shapes are refused with ShapeError while measuring: a transaction with more cells than its
// part has columns, and a part section whose numeral has no layout. A free line may still name
// Part XI, as the steering test shows.
TEST(Statement, RowsLongerThanTheLayoutAreRejected) {
  Statement s;
  PartSection p = part_one(1);
  p.parties[0].txns[0].push_back("one too many");
  s.sections.push_back(p);
  EXPECT_THROW(expected_rows(s), ShapeError);
  PartSection unknown;
  unknown.numeral = "XI";
  s.sections = {unknown};
  EXPECT_THROW(expected_rows(s), ShapeError);
}

TEST(LargePreset, HasExactlyThePagesAsked) {
  // A short and a long statement, both written to the same file, so the second pass overwrites the
  // first.
  for (int pages : {4, 37}) {
    const std::string path = temp_pdf("large.pdf");
    const DrawResult r = draw_statement(large_statement(pages), path);
    EXPECT_EQ(r.expected.pages, pages);
    EXPECT_EQ(page_count(path), pages);
    // Part I runs over the page breaks: its grid has a piece on every page but the last ones.
    int last_page_of_one = -1;
    for (const Placement& p : r.placements)
      if (p.kind == Placement::table && p.numeral == "I") last_page_of_one = p.page;
    // The page is 0-based: with 37 pages the last piece must be at index 33 or later, which is the
    // 34th page.
    EXPECT_GE(last_page_of_one, pages - 4);
    const ReadRow& gross = r.expected.part_rows.at("IV").back();
    EXPECT_EQ(gross[0], "Gross Total Across Deductor(s)");
    EXPECT_NE(gross.back(), "");
  }
  // One page is too few for this preset, and the request is refused rather than drawn longer.
  EXPECT_THROW(large_statement(1), ShapeError);
}

TEST(Variants, RotatedAndEncryptedCopies) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  const std::string plain = temp_pdf("variant.pdf"), rotated = temp_pdf("rotated.pdf"),
                    locked = temp_pdf("locked.pdf");
  draw_statement(basic_statement(), plain);
  // The last argument picks the pages to turn; only page 2 may change, which the next two commands
  // check.
  rotate_pages(plain, rotated, 90, "2");
  EXPECT_EQ(page_count(rotated), 3);
  // A pipeline's status is that of its last command, so 0 means that grep found the rotation.
  EXPECT_EQ(
      std::system(
          ("mutool pages '" + rotated + "' 2 2>/dev/null | grep -q 'Rotate v=\"90\"'").c_str()),
      0);
  EXPECT_NE(
      std::system(
          ("mutool pages '" + rotated + "' 1 2>/dev/null | grep -q 'Rotate v=\"90\"'").c_str()),
      0);
  encrypt_pdf(plain, locked, "16061977");
  // qpdf answers through its exit status: 0 says that the file cannot be opened without a
  // password.
  EXPECT_EQ(std::system(("qpdf --requires-password '" + locked + "'").c_str()), 0);
  EXPECT_EQ(std::system(("qpdf --password=16061977 --check '" + locked + "' >/dev/null").c_str()),
            0);
  // An input that does not exist ends in ToolError.
  EXPECT_THROW(rotate_pages(temp_pdf("missing.pdf"), rotated, 90), ToolError);
}

// A heading drawn without advancing shares its top with the grid after it, which is gathered
// under it; the same with the stop line drops the grid. The grid's first row stays empty so that
// no cell text shares the heading's line.
TEST(Statement, HeadingAndGridWithEqualTops) {
  for (const char* line : {"PART-VII- Details", "Contact Information"}) {
    Statement s;
    s.sections.push_back(part_one(1));
    TextSection heading{{line}};
    // With advance off, the heading does not move the drawing position down, so the grid starts at
    // the same top.
    heading.advance = false;
    s.sections.push_back(heading);
    GridSection grid = small_grid();
    GridRow blank;
    blank.min_height = 14;
    grid.grid.rows.insert(grid.grid.rows.begin(), blank);
    s.sections.push_back(grid);
    const DrawResult r = draw_statement(s, "");
    // These point into r.placements, which stays unchanged for as long as they are used.
    const Placement* text = nullptr;
    const Placement* table = nullptr;
    for (const Placement& p : r.placements) {
      if (p.kind == Placement::line && p.text == line) text = &p;
      if (p.kind == Placement::table) table = &p;  // the last grid drawn
    }
    ASSERT_TRUE(text && table);
    EXPECT_EQ(text->top, table->top);
    EXPECT_EQ(text->page, table->page);
    // After the stop line the grid is still drawn, but its placement carries no numeral.
    EXPECT_EQ(table->numeral,
              std::string(line) == "Contact Information" ? nullopt : ReadCell("VII"));
  }
}
