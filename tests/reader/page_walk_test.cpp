#include <gtest/gtest.h>

#include "reader/reader.h"
#include "statement/headings.h"

using namespace form26as;

namespace {

pdf::Table table_at(double top, std::vector<std::vector<std::optional<std::string>>> rows) {
  pdf::Table t;
  t.left = 20;
  t.top = top;
  t.right = 500;
  t.bottom = top + 10.0 * static_cast<double>(rows.size());
  t.rows = std::move(rows);
  return t;
}

pdf::Page page(std::vector<pdf::TextLine> lines, std::vector<pdf::Table> tables) {
  pdf::Page p;
  p.lines = std::move(lines);
  p.tables = std::move(tables);
  for (const auto& l : p.lines) p.text += l.text + "\n";
  return p;
}

// The first cell of every gathered row of a part, for compact checks.
std::vector<std::string> firsts(const PartRows& rows, const std::string& part) {
  std::vector<std::string> out;
  auto it = rows.find(part);
  if (it == rows.end()) return out;
  for (const auto& r : it->second) out.push_back(r.empty() || !r[0] ? "<absent>" : *r[0]);
  return out;
}

}  // namespace

TEST(PartOf, HeadingTexts) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"PART-I - Details of Tax Deducted at Source", "I"},
      {"PART - IV", "IV"},
      {"PART IV", "IV"},
      {"PART\u00A0IV", "IV"},
      {"PART--II", "II"},
      {"PART-IV-A", "IV"},
      {"PART-IV(A)", "IV"},
      {"PART-X:", "X"},
      {"PART-I/II", "I"},
      {"PART-II PART-III", "II"},
      {"PARTICULARS OF PART-II", "II"},
      {"PART-XI", "XI"},
      {"PART-IIII", "IIII"},
      {"PART-VX", "VX"},
      {"PART X-TDS/TCS Defaults* (Processing of Statements)", "X"},
      {"PART-IVA", std::nullopt},
      {"PART-I1", std::nullopt},
      {"PART-I_", std::nullopt},
      {"PART\u2013IV", std::nullopt},  // en dash
      {"PART-i", std::nullopt},
      {"PART-B", std::nullopt},
      {"PARTS-I", std::nullopt},
      {"PARTIAL", std::nullopt},
      {"\u00E9PART-I", std::nullopt},  // no word boundary before PART
      {"PART-I\u00E9", std::nullopt},  // a letter of another script runs on
      {"PART-I\u0966", std::nullopt},  // a Devanagari digit runs on
  };
  for (const auto& c : cases) EXPECT_EQ(part_of(c.text), c.expected) << c.text;
}

TEST(UpdatedDate, Table) {
  struct Case {
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Data updated till 6-Jul-2024", "6-Jul-2024"},
      {"xx Data updated till\n  15-Mar-2025 Annual Tax Statement", "15-Mar-2025"},
      {"Data updated till: 6-Jul-2024", std::nullopt},
      {"Data updated till: x\nData updated till 7-Jul-2024", "7-Jul-2024"},
      {"Data updated till 06/07/2024", "06"},
      {"Data updated till 06.07.2024", "06"},
      {"Data updated till\u00A06-Jul-2024", "6-Jul-2024"},
      {"data updated till 6-Jul-2024", std::nullopt},
      {"Data  updated till 6-Jul-2024", std::nullopt},
      {"Data updated till", std::nullopt},
      {"Data updated till 6-Jul-2024\u00E9", "6-Jul-2024"},
  };
  for (const auto& c : cases) EXPECT_EQ(find_updated_date(c.text), c.expected) << c.text;
}

TEST(HeaderDetails, LabelsOfTheHeaderTable) {
  const auto p = page(
      {{"Data updated till 6-Jul-2024", 10}, {"PART-I - Details of Tax Deducted at Source", 200}},
      {table_at(50, {{"Permanent Account Number (PAN)", "ABCDE1234F", "Current Status of PAN",
                      "Active", "Financial Year", "2024-25", "Assessment Year", "2025-26"},
                     {"Name of Assessee", "ACME  LIMITED", std::nullopt, std::nullopt},
                     {"Address of Assessee", "1 ROAD,\nCITY"}}),
       // Below the first heading: an empty refunds table must not overwrite the year.
       table_at(300, {{"Sr. No.", "Assessment Year", "Mode"}})});
  Meta meta = header_details(p);
  EXPECT_EQ(meta.at("Data updated till"), "6-Jul-2024");
  EXPECT_EQ(meta.at("PAN"), "ABCDE1234F");
  EXPECT_EQ(meta.at("Financial Year"), "2024-25");
  EXPECT_EQ(meta.at("Assessment Year"), "2025-26");
  EXPECT_EQ(meta.at("Name of Assessee"), "ACME LIMITED");
  EXPECT_EQ(meta.at("Address"), "1 ROAD, CITY");
  EXPECT_EQ(meta.size(), 6u);
}

TEST(HeaderDetails, LaterLabelWinsEvenAbsentAndLastCellGivesAbsent) {
  // No heading on the page: every table counts.
  const auto p = page({}, {table_at(10, {{"Financial Year", "2024-25", "Assessment Year"}}),
                           table_at(40, {{"Financial Year", std::nullopt, "PAN"},
                                         {"Name of Assessee", "Financial Year"}})});
  Meta meta = header_details(p);
  EXPECT_EQ(meta.at("Assessment Year"), std::nullopt);       // label in the last cell
  EXPECT_EQ(meta.at("Financial Year"), std::nullopt);        // the later, absent value wins
  EXPECT_EQ(meta.at("Name of Assessee"), "Financial Year");  // a label's value can be a label
  EXPECT_EQ(meta.count("Data updated till"), 0u);
  EXPECT_EQ(meta.count("PAN"), 0u);
}

TEST(LetteredHeading, HeadingTexts) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"PART A - Details of Tax Deducted at Source", "A"},
      {"PART A1 - Details of Tax Deducted at Source for 15G / 15H", "A1"},
      {"PART A2: Details of Tax Deducted at Source on Sale of Immovable Property", "A2"},
      {"Part D - Details of Paid Refund", "D"},
      {"Part E - Details of SFT Transaction", "E"},
      {"Part G: TDS Defaults*(Processing of Defaults)", "G"},
      {"PART-B", "B"},
      {"PART \u2013 H - Details of Turnover as per GSTR-3B", "H"},  // an en dash
      {"PART\u00A0C", "C"},                                         // a no-break space
      {"PART B1 - something", "B1"},                                // a part of its own
      {"PART A12", std::nullopt},
      {"PART AB", std::nullopt},
      {"PART I", std::nullopt},
      {"PART J", std::nullopt},
      {"Part of Form 26AS", std::nullopt},
      {"Part of Annual Tax Statement", std::nullopt},
      {"PARTIAL", std::nullopt},
      {"PARTA", std::nullopt},
      {"part a", std::nullopt},
      {"c. Tax Credits appearing in Part A, A1, A2 and B of Form 26AS", std::nullopt},
      {"b. In Part C, details of tax paid", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(lettered_heading(text), expected) << text;
}

TEST(PageWalk, EventsInOrderAcrossPages) {
  struct Case {
    const char* name;
    std::vector<pdf::Page> pages;
    std::map<std::string, std::vector<std::string>> expected;  // part -> first cells
  };
  const Case cases[] = {
      {"a table at a heading's top belongs to that heading",
       {page({{"PART-I", 100}, {"PART-II", 200}},
             {table_at(200, {{"b"}}), table_at(100, {{"a"}})})},
       {{"I", {"a"}}, {"II", {"b"}}}},
      {"a table at the stop line's top is dropped",
       {page({{"PART-I", 100}, {"Contact Information", 200}},
             {table_at(150, {{"a"}}), table_at(200, {{"z"}})})},
       {{"I", {"a"}}}},
      {"a continuation on the next page stays in the part",
       {page({{"PART-VI-Details of Tax Collected at Source", 700}}, {table_at(720, {{"1"}})}),
        page({{"Assessee PAN: ABCDE1234F", 20}}, {table_at(40, {{"2"}})})},
       {{"VI", {"1", "2"}}}},
      {"PART-B and PARTIAL change nothing",
       {page({{"PART-I", 10}, {"PART-B something", 50}, {"PARTIAL", 80}},
             {table_at(100, {{"a"}})})},
       {{"I", {"a"}}}},
      {"PART-XI gathers into its own entry",
       {page({{"PART-X", 10}, {"PART-XI", 50}}, {table_at(20, {{"x"}}), table_at(60, {{"xi"}})})},
       {{"X", {"x"}}, {"XI", {"xi"}}}},
      {"stop holds across pages until the next heading",
       {page({{"PART-I", 10}, {"  Contact Information  ", 50}}, {table_at(60, {{"no"}})}),
        page({}, {table_at(10, {{"no"}})}),
        page({{"PART-II", 30}}, {table_at(40, {{"yes"}}), table_at(5, {{"no"}})})},
       {{"II", {"yes"}}}},
      {"tables above the first heading are not gathered",
       {page({{"PART-I", 100}}, {table_at(50, {{"header"}}), table_at(110, {{"i"}})})},
       {{"I", {"i"}}}},
      {"a part revisited continues its list",
       {page({{"PART-I", 10}, {"PART-II", 30}, {"PART-I", 50}},
             {table_at(20, {{"a"}}), table_at(40, {{"b"}}), table_at(60, {{"c"}})})},
       {{"I", {"a", "c"}}, {"II", {"b"}}}},
      {"a page without tables gives nothing", {page({{"PART-I", 10}}, {})}, {}},
      {"a lettered first heading makes the statement lettered; numbered headings are then text",
       {page({{"PART A - Details of Tax Deducted at Source", 10},
              {"PART-II", 50},
              {"Part D - Details of Paid Refund", 80}},
             {table_at(20, {{"a"}}), table_at(60, {{"still a"}}), table_at(90, {{"d"}})})},
       {{"A", {"a", "still a"}}, {"D", {"d"}}}},
      {"PART-B before any numbered heading is lettered",
       {page({{"PART-B", 10}, {"PART-I", 50}}, {table_at(20, {{"b"}}), table_at(60, {{"b2"}})})},
       {{"B", {"b", "b2"}}}},
      {"a line that is both counts as numbered",
       {page({{"PART A PART-II", 10}, {"PART B - TCS", 50}},
             {table_at(20, {{"ii"}}), table_at(60, {{"ii2"}})})},
       {{"II", {"ii", "ii2"}}}},
      {"the notes' sentences that name lettered parts start none",
       {page({{"PART A - TDS", 10},
              {"Contact Information", 50},
              {"c. Tax Credits appearing in Part A, A1, A2 and B", 60},
              {"b. In Part C, details of tax paid", 80}},
             {table_at(20, {{"a"}}), table_at(70, {{"notes"}}), table_at(90, {{"more"}})})},
       {{"A", {"a"}}}},
  };
  for (const auto& c : cases) {
    WalkState state;
    PartRows rows;
    for (const auto& p : c.pages) walk_page(p, state, rows);
    std::map<std::string, std::vector<std::string>> got;
    for (const auto& [part, list] : rows) got[part] = firsts(rows, part);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

TEST(PageWalk, RowsAreCleanedAndKeepTheirShape) {
  WalkState state;
  PartRows rows;
  walk_page(page({{"PART-I", 10}},
                 {table_at(20, {{"Total Amount Paid/\nCredited", std::nullopt, "  "}, {}})}),
            state, rows);
  ASSERT_EQ(rows["I"].size(), 2u);
  EXPECT_EQ(rows["I"][0], (RawRow{"Total Amount Paid/ Credited", std::nullopt, ""}));
  EXPECT_TRUE(rows["I"][1].empty());
}

TEST(PageWalk, EmptyTableStillCreatesTheEntry) {
  WalkState state;
  PartRows rows;
  walk_page(page({{"PART-III", 10}}, {table_at(20, {})}), state, rows);
  ASSERT_EQ(rows.count("III"), 1u);
  EXPECT_TRUE(rows["III"].empty());
}

TEST(PageWalk, TheBackMattersLegendOfBookingStatusesOverAPageBreak) {
  WalkState state;
  PartRows rows;
  // A part's own "Status of Booking*" column and a legend-like table before the stop line are rows
  // of the part, not the legend.
  walk_page(page({{"PART-I - Details", 10},
                  {"Status of Booking*", 25},
                  {"Contact Information", 60},
                  {"*Status Of Booking", 80}},
                 {table_at(20, {{"Sr. No.", "Status of Booking*"}, {"U", "Unmatched", "x"}}),
                  table_at(90, {{"Legend", "Description", "Definition"},
                                {"U", "Unmatched", "Deductors have not deposited taxes."},
                                {"M", std::nullopt, "Matched", "The particulars match."}})}),
            state, rows);
  // The legend runs on to the next page without its header; the remarks' table ends it.
  walk_page(page({{"Assessee PAN: AAAPL1234C", 5}, {"**Remarks", 50}},
                 {table_at(10, {{"Z", "Not credited", "Not credited due to mismatch."}}),
                  table_at(60, {{"Legend", "Description"}, {"'A'", "Rectification"}})}),
            state, rows);
  const StatusLegend want = {{"U", "Unmatched"}, {"M", "Matched"}, {"Z", "Not credited"}};
  ASSERT_EQ(state.legend.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(state.legend[i].letter, want[i].letter);
    EXPECT_EQ(state.legend[i].meaning, want[i].meaning);
  }
  EXPECT_EQ(firsts(rows, "I"), (std::vector<std::string>{"Sr. No.", "U"}));

  // Without the stop line a "*Status Of Booking" line opens nothing.
  WalkState plain;
  PartRows other;
  walk_page(
      page({{"PART-I", 10}, {"*Status Of Booking", 15}}, {table_at(20, {{"U", "Unmatched", "x"}})}),
      plain, other);
  EXPECT_TRUE(plain.legend.empty());
}
