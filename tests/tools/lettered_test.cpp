// Lettered statements (Parts A to H) drawn whole: title blocks, headings, part tables, back
// matter, their arithmetic, the lettered heading rule and make-statement's expected JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "expected_json.h"
#include "pdf_probe.h"
#include "statement_gen/statement_gen.h"

using namespace form26as::gen;
using std::nullopt;

namespace {

// MuPDF's text lines of every page, whitespace cleaned.
std::vector<std::vector<std::string>> mupdf_lines(const std::string& path, int pages) {
  // The outer vector holds one entry per page in page order: page 1, probed with p = 1, lands at
  // index 0. Placement::page also counts from 0, so a placement's page can index this result
  // directly.
  std::vector<std::vector<std::string>> out;
  for (int p = 1; p <= pages; ++p) {
    std::vector<std::string> lines;
    for (const ProbeLine& l : probe_lines(path, p)) lines.push_back(clean_text(l.text));
    out.push_back(std::move(lines));
  }
  return out;
}

// Substring search within single lines. Text that wraps in the PDF is not joined, so a searched
// phrase must fit on one drawn line.
bool any_line(const std::vector<std::vector<std::string>>& pages, const std::string& part_of_line) {
  for (const auto& page : pages)
    for (const std::string& l : page)
      if (l.find(part_of_line) != std::string::npos) return true;
  return false;
}

// A section's own heading wins over its layout's. The result is a reference, into p in the first
// case, so p must outlive it. Without an own heading, the numeral and air_form must name an
// existing layout, because the lookup result is dereferenced directly.
const std::string& heading_of(const PartSection& p) {
  return p.heading ? *p.heading : any_layout(p.numeral, p.air_form)->heading;
}

// The pointers point into s.sections: s must outlive them and its sections must not be changed
// meanwhile. They keep the statement's order, so front() is the first part drawn.
std::vector<const PartSection*> parts_of(const Statement& s) {
  std::vector<const PartSection*> v;
  for (const Section& sec : s.sections)
    if (sec.kind == Section::part_kind) v.push_back(&sec.part);
  return v;
}

// An amount read independently of the generator's own arithmetic.
long long in_paise(const std::string& amount) {
  // Rounds rather than truncates, because a decimal amount times 100 can fall just short in
  // binary: 0.29 * 100 gives 28.999999999999996, which a cast would turn into 28. Text that does
  // not start with a number makes std::stod throw.
  return std::llround(std::stod(amount) * 100);
}

struct Preset {
  const char* name;
  Statement statement;
  std::vector<std::string> title;  // page 1's title block, line by line
  // Compared as a whole set with the gathered parts, so a missing part and an unexpected one both
  // fail. Parts without transactions belong here too, since their header row is still gathered.
  std::set<std::string> parts;
};

std::vector<Preset> presets() {
  // Three expected lines, not five: the adjacent literals of the last entry join into one string.
  // It starts with the UTF-8 bytes of a bullet.
  const std::vector<std::string> form_26as = {
      "Form 26AS", "Annual Tax Statement under Section 203AA of the Income Tax Act, 1961",
      "\xE2\x80\xA2 See Section 203AA and second provision to Section 206C (5) of the Income Tax "
      "Act, 1961 and Rule "
      "31AB of Income Tax Rules, 1962"};
  // The 2016 statement uses this set as it stands; the other two add H. Whether a preset's set
  // holds H also decides if the GST contact row is expected in the back matter.
  const std::set<std::string> a_to_g = {"A", "A1", "A2", "B", "C", "D", "E", "F", "G"};
  std::set<std::string> a_to_h = a_to_g;
  a_to_h.insert("H");
  return {{"lettered-2023", lettered_2023(), {"Annual Tax Statement"}, a_to_h},
          {"lettered-2016", lettered_2016(), form_26as, a_to_g},
          {"lettered-2021-short", lettered_2021_short(), form_26as, a_to_h}};
}

}  // namespace

// Each preset drawn and read back by MuPDF: its title block, every heading on a line of its own
// naming its part, every part's table gathered under it, and a back matter that belongs to none.
TEST(LetteredPresets, TitlesHeadingsPartsAndBackMatter) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  for (const Preset& k : presets()) {
    SCOPED_TRACE(k.name);
    const std::string path = temp_pdf(std::string(k.name) + ".pdf");
    // One drawing supplies both sides of the test: the file at path, which MuPDF reads, and r,
    // which says what was drawn and where.
    const DrawResult r = draw_statement(k.statement, path);
    EXPECT_EQ(r.expected.layout, "lettered");
    EXPECT_EQ(page_count(path), r.expected.pages);
    const auto pages = mupdf_lines(path, r.expected.pages);

    // Each title line must equal a whole line of page 1; a longer line that merely contains it
    // does not count.
    for (const std::string& t : k.title)
      EXPECT_NE(std::find(pages[0].begin(), pages[0].end(), t), pages[0].end()) << t;
    const bool form_26as = k.statement.title == Title::form_26as;
    // Checked in both directions: the line must be on page 1 for a Form 26AS title and must be
    // absent for the other title.
    EXPECT_EQ(std::find(pages[0].begin(), pages[0].end(), "Form 26AS") != pages[0].end(),
              form_26as);

    std::set<std::string> gathered;
    for (const auto& [part, rows] : r.expected.part_rows) {
      gathered.insert(part);
      // Has to stop the test here, because front() on an empty vector is undefined.
      ASSERT_FALSE(rows.empty()) << part;
      EXPECT_EQ(rows.front().front(), "Sr. No.") << part;
    }
    EXPECT_EQ(gathered, k.parts);

    // A heading's first line is a whole MuPDF line, and the reader's rule names its part.
    for (const PartSection* p : parts_of(k.statement)) {
      const std::string& heading = heading_of(*p);
      const Placement* drawn = nullptr;
      // rfind(text, 0) == 0 asks whether the heading starts with the drawn line, so a heading that
      // wraps is found by its first line. Empty lines are excluded because an empty string is a
      // prefix of any heading. With several matches the last one is kept.
      for (const Placement& pl : r.placements)
        if (pl.kind == Placement::line && !pl.text.empty() && heading.rfind(pl.text, 0) == 0)
          drawn = &pl;
      ASSERT_TRUE(drawn) << heading;
      EXPECT_EQ(heading_letter(drawn->text), p->numeral) << heading;
      const auto& page = pages[static_cast<std::size_t>(drawn->page)];
      EXPECT_NE(std::find(page.begin(), page.end(), clean_text(drawn->text)), page.end())
          << drawn->text;
    }

    // The back matter names the document by its title, so the phrases searched below change with
    // the preset.
    const std::string document = form_26as ? "Form 26AS" : "Annual Tax Statement";
    EXPECT_TRUE(any_line(pages, "Part of " + document));
    EXPECT_TRUE(any_line(pages, "b. In Part C, details of tax paid"));
    EXPECT_TRUE(
        any_line(pages, "c. Tax Credits appearing in Part A, A1, A2 and B of the " + document));
    EXPECT_EQ(any_line(pages, "GSTN / Concerned GST Office"),
              k.parts.count("H") == 1);  // contact row H
    // Nothing after "Contact Information" starts a part or is gathered into one.
    bool back = false;
    // back turns true at the "Contact Information" line and stays true, so that line is itself
    // checked and counted. This relies on placements being listed in drawing order.
    int back_lines = 0;
    for (const Placement& pl : r.placements) {
      back = back || (pl.kind == Placement::line && pl.text == "Contact Information");
      if (!back) continue;
      if (pl.kind == Placement::table) {
        EXPECT_EQ(pl.numeral, nullopt) << "page " << pl.page;
      }
      if (pl.kind == Placement::line) {
        EXPECT_EQ(heading_letter(pl.text), nullopt) << pl.text;
        ++back_lines;
      }
    }
    // Keeps the loop from passing without checking anything: if "Contact Information" were never
    // found, back would stay false and back_lines would be 0.
    EXPECT_GT(back_lines, 20);
  }
}

// The exact header texts, marks read as separate text, spans and gross rows of every part.
TEST(LetteredPresets, HeaderRowsOfEveryPart) {
  const Expected e = expected_rows(lettered_2023());
  // A negative index counts from the end: with 10 rows, -1 becomes 9, the last row. A part or row
  // that does not exist throws from at() and fails the test. The row is returned as a copy.
  auto row = [&](const char* part, long index) {
    const auto& rows = e.part_rows.at(part);
    return rows.at(
        static_cast<std::size_t>(index < 0 ? static_cast<long>(rows.size()) + index : index));
  };
  struct Case {
    const char* part;
    long row;  // negative: from the end
    ReadRow want;
  };
  // nullopt marks a column covered by the span to its left: in Part A, "Name of Deductor" and
  // three nullopts are one cell over four of the nine columns. In parts with parties, row 0 is the
  // party header and row 2 the header of the first party's transactions. A footnote mark is joined
  // to its header text by a space, as in "Section 1", unless it is part of the text itself, as in
  // "Remarks**".
  const Case cases[] = {
      {"A",
       0,
       {"Sr. No.", "Name of Deductor", nullopt, nullopt, nullopt, "TAN of Deductor",
        "Total Amount Paid/ Credited", "Total Tax Deducted #", "Total TDS Deposited"}},
      {"A",
       2,
       {"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
        "Remarks**", "Amount Paid / Credited", "Tax Deducted ##", "TDS Deposited"}},
      {"A1",
       0,
       {"Sr. No.", "Name of Deductor", nullopt, nullopt, "TAN of Deductor",
        "Total Amount Paid/ Credited", "Total Tax Deducted #", "Total TDS Deposited"}},
      {"A1",
       2,
       {"Sr. No.", "Section 1", "Transaction Date", "Date of Booking", "Remarks**",
        "Amount Paid / Credited", "Tax Deducted ##", "TDS Deposited"}},
      {"A2",
       0,
       {"Sr. No.", "Acknowledgement Number", "Name of Deductor", "PAN of Deductor",
        "Transaction Date", "Total Transaction Amount", "Total TDS Deposited***"}},
      {"A2",
       2,
       {"Sr. No.", "TDS Certificate Number", "Date of Deposit", "Status of Booking*",
        "Date of Booking", "Demand Payment", "TDS Deposited***"}},
      {"B",
       0,
       {"Sr. No.", "Name of Collector", nullopt, nullopt, nullopt, "TAN of Collector",
        "Total Amount Paid/Debited", "Total Tax Collected +", "Total TCS Deposited"}},
      {"B",
       2,
       {"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
        "Remarks**", "Amount Paid/Debited", "Tax Collected ++", "TCS Deposited"}},
      {"C",
       0,
       {"Sr. No.", "Major Head 3", "Minor Head 2", "Tax", "Surcharge", "Education Cess", "Penalty",
        "Interest", "Others", "Total Tax", "BSR Code", "Date of Deposit", "Challan Serial Number",
        "Remarks**"}},
      {"D",
       0,
       {"Sr. No.", "Assessment Year", "Mode", "Refund Issued", "Nature of Refund",
        "Amount of Refund", "Interest", "Date of Payment", "Remarks"}},
      {"E",
       0,
       {"Sr. No.", "Type Of Transaction 4", "Name of SFT Filer", "Transaction Date", "Amount (Rs.)",
        "Remarks**"}},
      {"F",
       0,
       {"Sr. No.", "Acknowledgement Number", "Name Of Deductee", "PAN of Deductee",
        "Transaction Date", "Total Transaction Amount", "Total TDS Deposited***",
        "Total Amount Deposited other than TDS ###"}},
      {"F",
       2,
       {"Sr. No.", "TDS Certificate Number", "Date of Deposit", "Status of Booking*",
        "Date of Booking", "Demand Payment", "TDS Deposited***",
        "Total Amount Deposited other than TDS ###"}},
      {"F",
       -1,
       {"Gross Total Across Deductor(s)", nullopt, nullopt, nullopt, nullopt, "4800000.00",
        "48000.00", "1450.50"}},
      {"G",
       0,
       {"Sr. No.", "Financial Year", "Short Payment", "Short Deduction",
        "Interest on TDS Payments Default", "Interest on TDS Deduction Default",
        "Late Filing Fee u/s 234E", "Interest u/s 220(2)", "Total Default"}},
      {"G",
       2,
       {"Sr. No.", "TANs", "Short Payment", "Short Deduction", "Interest on TDS Payments Default",
        "Interest on TDS Deduction Default", "Late Filing Fee u/s 234E", "Interest u/s 220(2)",
        "Total Default"}},
      {"H",
       0,
       {"Sr. No.", "GSTIN", "Application Reference Number (ARN)", "Date of filing", "Return Period",
        "Taxable Turnover", "Total Turnover"}},
  };
  for (const Case& k : cases) EXPECT_EQ(row(k.part, k.row), k.want) << k.part << " row " << k.row;
  // A2's gross row stands alone on the next page, where only its own column edges are seen.
  EXPECT_EQ(row("A2", -1), (ReadRow{"Gross Total Across Deductor(s)", "6160000.00", "88000.00"}));

  // The 2016 statement draws Part E in its AIR form, with nine columns instead of the six checked
  // above.
  const Expected air = expected_rows(lettered_2016());
  EXPECT_EQ(air.part_rows.at("E").front(),
            (ReadRow{"Sr. No.", "Type Of Transaction 4", "Name of AIR Filer", "Transaction Date",
                     "Single/Joint Party Transaction", "Number of Parties", "Amount", "Mode",
                     "Remarks**"}));
}

// The 2023 statement holds a reversal and every booking status; the 2016 one runs Part A over
// several pages, each continuation starting at the top with no heading and no repeated header.
TEST(LetteredPresets, ReversalsStatusesAndAPartOverPages) {
  const Expected e23 = expected_rows(lettered_2023());
  std::set<std::string> statuses;
  bool reversal = false;
  for (const char* part : {"A", "A2", "B", "F"}) {
    const std::size_t status_col = 3;  // Status of Booking* in every transaction row of these parts
    for (const ReadRow& row : e23.part_rows.at(part)) {
      // A single character tells a status from the other things found in this column: header
      // texts, the PANs in party rows of A2 and F, and covered cells, which are nullopt. The size
      // check comes first because A2's gross row reads as three cells and has no index 3.
      if (row.size() > status_col && row[status_col] && row[status_col]->size() == 1)
        statuses.insert(*row[status_col]);
      // The last column of a Part A transaction row is TDS Deposited. Comparing an absent cell
      // with a string is simply false, so no check for nullopt is needed.
      reversal = reversal || (std::string(part) == "A" && row.back() == "-1250.00");
    }
  }
  EXPECT_EQ(statuses, (std::set<std::string>{"F", "U", "P", "M", "O", "Z"}));
  EXPECT_TRUE(reversal);

  // Kept in a named variable because parts_of returns pointers into it, used again at the end of
  // the test.
  const Statement s16 = lettered_2016();
  const DrawResult r = draw_statement(s16, "");
  std::vector<const Placement*> pieces;
  for (const Placement& p : r.placements)
    if (p.kind == Placement::table && p.numeral == "A") pieces.push_back(&p);
  // Three pieces give the loop at least two continuations to check.
  ASSERT_GE(pieces.size(), 3u);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_EQ(pieces[i]->page, pieces[0]->page + static_cast<int>(i));
    EXPECT_DOUBLE_EQ(pieces[i]->top, CONTINUATION_TOP);
    // Any text line sharing a page with a continuation must start below it. A heading repeated
    // above the table would fail here.
    for (const Placement& p : r.placements)
      if (p.kind == Placement::line && p.page == pieces[i]->page) {
        EXPECT_GT(p.top, pieces[i]->bottom) << p.text;
      }
  }
  // Each party has one header row of its own and one for its transactions. If a page break
  // repeated a header, these counts would exceed the number of parties.
  std::size_t party_headers = 0, txn_headers = 0;
  for (const ReadRow& row : r.expected.part_rows.at("A")) {
    party_headers += row[0] == "Sr. No." && row[1] == "Name of Deductor";
    txn_headers += row[0] == "Sr. No." && row[1] == "Section 1";
  }
  // Relies on Part A being the statement's first part section.
  const std::size_t parties = parts_of(s16).front()->parties.size();
  EXPECT_EQ(party_headers, parties);
  EXPECT_EQ(txn_headers, parties);
}

// The short statement's empty flat parts: their header row alone, "No Transactions Present" right
// below, C, D and E on page 1, and Part D's "Assessment Year" header not taken as a header detail.
TEST(LetteredPresets, EmptyFlatPartsOfTheShortStatement) {
  const Statement s = lettered_2021_short();
  const DrawResult r = draw_statement(s, "");
  for (const char* part : {"C", "D", "E", "H"}) {
    ASSERT_EQ(r.expected.part_rows.at(part).size(), 1u) << part;
    const auto table = std::find_if(
        r.placements.begin(), r.placements.end(),
        [&](const Placement& p) { return p.kind == Placement::table && p.numeral == part; });
    // Must stop on failure, since stepping past end() below would be undefined.
    ASSERT_NE(table, r.placements.end()) << part;
    if (std::string(part) != "H") {
      EXPECT_EQ(table->page, 0) << part;
    }
    // Placements follow drawing order, so the entry right after the table is what stands directly
    // below it. The page check then rules out a page break between the two.
    const auto next = std::next(table);
    ASSERT_NE(next, r.placements.end());
    EXPECT_EQ(next->text, "No Transactions Present") << part;
    EXPECT_EQ(next->page, table->page) << part;
  }
  EXPECT_EQ(r.expected.meta.at("Assessment Year"), "2021-22");
  EXPECT_EQ(r.expected.meta.at("Financial Year"), "2020-21");
}

// What the converter checks: serials 1, 2, 3, each party's totals the sums of its transactions,
// gross rows the sums of the parties, Part G's years the sums of their TANs.
TEST(LetteredPresets, NestedPartsAddUpToThePaisa) {
  // The list keeps the three statements alive for the whole loop, so the pointers from parts_of
  // stay valid in the body.
  for (const Statement& s : {lettered_2023(), lettered_2016(), lettered_2021_short()}) {
    for (const PartSection* p : parts_of(s)) {
      const std::string n = p->numeral;
      SCOPED_TRACE(s.assessment_year + " Part " + n);
      for (std::size_t i = 0; i < p->rows.size(); ++i)
        EXPECT_EQ(p->rows[i][0], std::to_string(i + 1));
      // Sums of party cells 5, 6 and 7 over all parties. They are gathered for any part with
      // parties but compared only for A2 and F, whose sections carry a gross row.
      std::vector<long long> gross(3, 0);
      for (std::size_t i = 0; i < p->parties.size(); ++i) {
        const Party& party = p->parties[i];
        EXPECT_EQ(party.cells[0], std::to_string(i + 1));
        for (std::size_t t = 0; t < party.txns.size(); ++t)
          EXPECT_EQ(party.txns[t][0], std::to_string(t + 1));
        // {party cell, transaction column} pairs that must agree.
        std::vector<std::pair<std::size_t, std::size_t>> sums;
        // Indexes differ because a party row stores its spanned name as one cell. In Part A the
        // party cells are serial, name, TAN, then totals at 3 to 5, while a transaction has its
        // amounts in columns 6 to 8. Part A1 has no booking status column, so its amounts sit one
        // column earlier, at 5 to 7.
        if (n == "A" || n == "B") sums = {{3, 6}, {4, 7}, {5, 8}};
        if (n == "A1") sums = {{3, 5}, {4, 6}, {5, 7}};
        // Only the deposited TDS is paired here. The party's total transaction amount, cell 5, has
        // no matching transaction column; column 5 of a transaction is the demand payment.
        if (n == "A2") sums = {{6, 6}};
        if (n == "F") sums = {{6, 6}, {7, 7}};
        if (n == "G") sums = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}};
        for (const auto& [cell, col] : sums) {
          long long total = 0;
          for (const Row& t : party.txns) total += in_paise(t[col]);
          EXPECT_EQ(in_paise(party.cells[cell]), total) << "party " << i + 1 << " cell " << cell;
        }
        // The size test handles rows of different length: an A2 party has seven cells, so g stops
        // after cells 5 and 6, while an F party also has cell 7.
        for (std::size_t g = 0; g < 3 && 5 + g < party.cells.size(); ++g)
          gross[g] += in_paise(party.cells[5 + g]);
        if (n == "G")
          for (const Row& t : party.txns) {
            long long total = 0;
            // Columns 2 to 7 are the six kinds of default and column 8 their total, so each TAN's
            // row must also add up across.
            for (std::size_t c = 2; c <= 7; ++c) total += in_paise(t[c]);
            EXPECT_EQ(in_paise(t[8]), total) << t[1];
          }
      }
      if ((n == "A2" || n == "F") && !p->parties.empty()) {
        // F has three gross amounts and A2 two. Stopping on any other size keeps the index into
        // gross, which has three entries, in range.
        ASSERT_EQ(p->gross.size(), n == "F" ? 3u : 2u);
        for (std::size_t g = 0; g < p->gross.size(); ++g)
          EXPECT_EQ(in_paise(p->gross[g]), gross[g]) << g;
      }
      if (n == "C")
        for (const Row& row : p->rows) {
          long long total = 0;
          // Columns 3 to 8 run from Tax to Others, and column 9 is Total Tax.
          for (std::size_t c = 3; c <= 8; ++c) total += in_paise(row[c]);
          EXPECT_EQ(in_paise(row[9]), total) << row[0];
        }
    }
  }
}

TEST(PartTotals, AmountsInPaise) {
  struct Case {
    const char* text;
    long long paise;
  };
  // "-0.50" covers a sign that would be lost if the rupees were parsed alone, since -0 is just 0.
  // "1890000" covers an amount without decimals, which still counts as whole rupees: 189000000
  // paise.
  for (const Case& k : {Case{"-1250.00", -125000}, Case{"1890000", 189000000}, Case{"0.05", 5},
                        Case{"-0.50", -50}, Case{"722750.59", 72275059}}) {
    EXPECT_EQ(paise(k.text), k.paise) << k.text;
    // Only texts with decimals are converted back: rupees writes two decimals, so "1890000" could
    // not come back unchanged.
    if (std::string(k.text).find('.') != std::string::npos) {
      EXPECT_EQ(rupees(k.paise), k.text);
    }
  }
  // An amount has either no decimals or exactly two. Grouping commas, brackets for negatives and
  // placeholder words are rejected rather than read as some number.
  for (const char* bad : {"", "-", "12.5", "1,000.00", "(500.00)", "12.345", "NA"})
    EXPECT_THROW(paise(bad), ShapeError) << bad;
  // add_up refuses these numerals even for an otherwise empty section.
  for (const char* no_sums : {"II", "X", "XI"}) {
    PartSection part;
    part.numeral = no_sums;
    EXPECT_THROW(add_up(part), ShapeError) << no_sums;
  }
}

// A lettered heading begins its line with PART or Part, separators, one capital A-H, an optional
// digit and a word boundary.
TEST(Headings, LetteredHeadingRule) {
  struct Case {
    const char* text;
    ReadCell letter;
  };
  const Case cases[] = {
      {"PART A - Details of Tax Deducted at Source", "A"},
      {"PART A1 - Details of Tax Deducted at Source for 15G / 15H", "A1"},
      {"PART A2: Details of Tax Deducted at Source", "A2"},
      {"Part D - Details of Paid Refund", "D"},
      {"Part G: TDS Defaults*(Processing of Defaults)", "G"},
      {"  PART\xE2\x80\x93H Turnover", "H"},
      {"PART\xC2\xA0"
       "C - Tax Paid",
       "C"},
      {"PART--E", "E"},
      {"PART B1 extra", "B1"},
      {"PART AB", nullopt},
      {"PART A12", nullopt},
      {"PART A_x", nullopt},
      {"PART I", nullopt},
      {"PART J", nullopt},
      {"PARTA", nullopt},
      {"PARTIAL", nullopt},
      {"part a", nullopt},
      {"Part of Form 26AS", nullopt},
      {"b. In Part C, details of tax paid", nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(heading_letter(k.text), k.letter) << k.text;
}

// The first heading line decides the layout; then only headings of that layout start parts.
TEST(Headings, FirstHeadingDecidesTheLayout) {
  struct Case {
    std::vector<std::string> lines;  // drawn before one small grid
    const char* layout;
    const char* part;  // where the grid is gathered; "": nowhere
  };
  // A line matching both rules counts as numbered: "PART A PART-II" gives II. Headings of the
  // other layout are then ignored, so "PART-B Other" after "PART-I" leaves the grid in I. Within
  // one layout the latest heading wins, as H2 does after D. With no heading at all the layout
  // reads as numbered and the grid is gathered nowhere.
  const Case cases[] = {
      {{"PART-B Some heading"}, "lettered", "B"},
      {{"PART A PART-II"}, "numbered", "II"},
      {{"PART-I - Details", "PART-B Other"}, "numbered", "I"},
      {{"PART C - Tax Paid", "PART-IV Other"}, "lettered", "C"},
      {{"Part D - Refund", "PART H2 Extra"}, "lettered", "H2"},
      {{"b. In Part C, details of tax paid"}, "numbered", ""},
  };
  for (const Case& k : cases) {
    Statement s;
    s.page_header = false;
    // Each line becomes a section of its own, so each starts a new line in the drawing, as the
    // heading rule requires.
    for (const std::string& l : k.lines) s.sections.push_back(TextSection{{l}});
    GridSection g;
    g.grid.widths = {60, 60};
    GridCell a, b;
    a.text = "1";
    b.text = "x";
    g.grid.rows = {GridRow{{a, b}}};
    s.sections.push_back(g);
    const Expected e = expected_rows(s);
    EXPECT_EQ(e.layout, k.layout) << k.lines.front();
    std::set<std::string> gathered;
    for (const auto& [part, rows] : e.part_rows) gathered.insert(part);
    // An empty part stands for the empty set, not for a set holding an empty name.
    EXPECT_EQ(gathered,
              std::string(k.part).empty() ? std::set<std::string>{} : std::set<std::string>{k.part})
        << k.lines.front();
  }
}

// make-statement --expected writes every part's rows as the library measures them.
TEST(MakeStatement, ExpectedJsonListsEveryPartsRows) {
  const std::string pdf = temp_pdf("cli-lettered-2023.pdf"),
                    json_path = temp_pdf("cli-lettered-2023.json");
  const std::string cmd = std::string(MAKE_STATEMENT_BIN) + " --preset lettered-2023 -o '" + pdf +
                          "' --expected '" + json_path + "' 2>/dev/null";
  // Must stop on failure: without a successful run the JSON read below could be missing or left
  // over from an earlier run.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(json_path);
  const nlohmann::json got = nlohmann::json::parse(in);
  const Expected want = expected_rows(lettered_2023());
  EXPECT_EQ(got.at("layout"), "lettered");
  EXPECT_EQ(got.at("pages").get<int>(), page_count(pdf));
  std::set<std::string> parts;
  // part_rows_of turns JSON nulls back into absent cells, so columns covered by a span compare
  // equal to the library's nullopt.
  for (const auto& [part, read] : part_rows_of(got)) {
    parts.insert(part);
    ASSERT_TRUE(want.part_rows.count(part)) << part;
    EXPECT_EQ(read, want.part_rows.at(part)) << part;
  }
  // The loop visits just the parts present in the JSON, so a part left out by the tool is noticed
  // here and not there.
  EXPECT_EQ(parts, (std::set<std::string>{"A", "A1", "A2", "B", "C", "D", "E", "F", "G", "H"}));
  EXPECT_EQ(got.at("meta").at("Assessment Year"), "2022-23");
}
