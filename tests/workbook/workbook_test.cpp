// build_workbook end to end on hand-made part rows, read back from the saved file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "helpers.h"
#include "sample_rows.h"
#include "workbook/build_workbook.h"

namespace form26as {
namespace {

using testing::basic_rows;
using testing::NUMFMT_CODE;
using testing::PART_I_ROWS;
using testing::row;
using testing::ScratchDir;
using xlsx::Kind;

const std::string BORDER_COLOUR(THIN_COLOUR);

// Both outcomes of one build: what the call returned and what the saved file holds, so a test can
// compare the two.
struct Built {
  testing::Built result;
  xlsx::Workbook book;
};

// Reads the file back while the scratch directory is still in scope. Tests then work on the parsed
// copy and never need the path.
Built build(const PartRows& rows, const Meta& meta = {}) {
  ScratchDir dir;
  const std::string path = dir.file("out.xlsx");
  Built b;
  b.result = testing::build(rows, meta, path);
  b.book = xlsx::read_xlsx(path);
  return b;
}

// A cell against an expected JSON value: numbers within 0.005, texts exact, "" or null blank.
void expect_value(const xlsx::Sheet& s, int r, int c, const nlohmann::json& want) {
  // The lookup gives null where the sheet has no cell, so each branch settles that case before it
  // reads a field. A failed ASSERT leaves this helper only; the calling test goes on with its next
  // check.
  const auto* cell = s.at(r, c);
  const std::string where = s.name + " " + column_letters(c) + std::to_string(r);
  if (want.is_number()) {
    ASSERT_NE(cell, nullptr) << where;
    EXPECT_EQ(cell->kind, Kind::number) << where;
    EXPECT_NEAR(cell->number, want.get<double>(), 0.005) << where;
  } else if (want.is_null() || want.get<std::string>().empty()) {
    // Blank covers two states: no cell at all, or a cell that is there for its style but holds no
    // value. Tests that care about the difference check the pointer themselves.
    EXPECT_TRUE(cell == nullptr || cell->kind == Kind::blank) << where;
  } else {
    ASSERT_NE(cell, nullptr) << where;
    EXPECT_EQ(cell->kind, Kind::text) << where;
    EXPECT_EQ(cell->text, want.get<std::string>()) << where;
  }
}

// Title, headers, rows and TOTAL sums of a written table against its expected JSON.
void expect_table(const xlsx::Sheet& s, const nlohmann::json& want) {
  EXPECT_EQ(s.at("A1")->text, want["title"].get<std::string>());
  const auto& headers = want["headers"];
  const int n = static_cast<int>(headers.size());
  // Sheet columns count from 1 and JSON arrays from 0, hence the c - 1 here and in the loops
  // below.
  for (int c = 1; c <= n; ++c)
    EXPECT_EQ(s.at(2, c)->text, headers[static_cast<std::size_t>(c - 1)].get<std::string>());
  const auto& rows = want["rows"];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (int c = 1; c <= n; ++c)
      expect_value(s, 3 + static_cast<int>(i), c, rows[i][static_cast<std::size_t>(c - 1)]);
  }
  // Title and headers take rows 1 and 2, so ten data rows fill rows 3 to 12, with the TOTAL in row
  // 13 and `last` at 12.
  const int total = 3 + static_cast<int>(rows.size());
  const int last = total - 1;
  // These are sheet column numbers counted from 1, so they compare directly with c below.
  std::set<int> numeric;
  for (const auto& c : want["numeric_cols"]) numeric.insert(c.get<int>());
  for (int c = 1; c <= n; ++c) {
    const auto* cell = s.at(total, c);
    ASSERT_NE(cell, nullptr);
    if (numeric.count(c)) {
      // A two-level table (years, then TANs) totals the rows of its upper column only.
      auto range = [&](int col) {
        // With last = 12, column 5 gives "E3:E12": the data rows without title, headers or TOTAL.
        return column_letters(col) + "3:" + column_letters(col) + std::to_string(last);
      };
      // 0 stands for a table of one level, since real column numbers start at 1.
      const int upper = want.contains("upper_col") ? want["upper_col"].get<int>() : 0;
      EXPECT_EQ(cell->formula, upper ? "=SUMIFS(" + range(c) + "," + range(upper) + ",\"<>\")"
                                     : "=SUM(" + range(c) + ")");
      // The expected sum is worked out from the JSON rows, independently of the formula text, and
      // compared with the number the file stores beside the formula.
      double sum = 0;
      for (const auto& r : rows) {
        const auto& v = r[static_cast<std::size_t>(c - 1)];
        // In a one-level table the cell decides for itself. In a two-level table the upper column
        // decides, as the "<>" condition of SUMIFS does, so a lower-level row whose upper cell is
        // empty is not added a second time.
        const auto& u = upper ? r[static_cast<std::size_t>(upper - 1)] : v;
        const bool counts = !u.is_null() && !(u.is_string() && u.get<std::string>().empty());
        // A text in a numeric column adds nothing, which is also how SUM treats it.
        if (v.is_number() && counts) sum += v.get<double>();
      }
      EXPECT_NEAR(cell->number, sum, 0.005) << column_letters(c);
      // Explicit totals are optional in the expectations; their keys are column numbers written as
      // text, such as "8".
      if (want.contains("totals")) {
        EXPECT_NEAR(cell->number, want["totals"][std::to_string(c)].get<double>(), 0.005);
      }
    } else {
      EXPECT_EQ(cell->formula, "") << column_letters(c);
      // Outside the summed columns the TOTAL row carries its label in column A and present but
      // empty cells elsewhere; the ASSERT above has already ruled out a missing cell.
      EXPECT_EQ(cell->kind, c == 1 ? Kind::text : Kind::blank);
    }
  }
  EXPECT_EQ(s.frozen, "A3");
  // The filter range ends at the last data row, so sorting or filtering leaves the TOTAL row where
  // it is. Panes frozen at A3 keep the title and headers in view.
  EXPECT_EQ(s.autofilter, "A2:" + column_letters(n) + std::to_string(last));
}

TEST(BuildWorkbook, BasicStatementMatchesItsExpectedWorkbook) {
  std::ifstream in(std::string(FORM26AS_SAMPLES) + "/basic.expected.json");
  // Stops here when the sample cannot be opened, so the failure names the missing file and not a
  // JSON parse error.
  ASSERT_TRUE(in) << "sample expectations missing";
  const nlohmann::json want = nlohmann::json::parse(in);
  Meta meta;
  for (const auto& [key, value] : want["meta"].items()) meta[key] = value.get<std::string>();

  Built b = build(basic_rows(), meta);
  std::vector<std::string> sheets = want["sheets"].get<std::vector<std::string>>();
  // The expectations do not list these two sheets, so they are added here. The comparison is
  // ordered, which also pins them to the end of the book.
  sheets.insert(sheets.end(), {"By Section", "By Quarter"});
  EXPECT_EQ(b.book.names(), sheets);
  // The returned credit is checked here and the credit cells of Consolidated and Index further
  // down, all against figures from the same JSON.
  EXPECT_NEAR(b.result.credit, want["credit"].get<double>(), 0.005);
  for (const auto& [name, sheet] : want["part_sheets"].items())
    expect_table(b.book.sheet(name), sheet);

  const auto& cons = want["consolidated"];
  const auto& cs = b.book.sheet("Consolidated");
  expect_table(cs, cons);
  // The row of the note depends on the number of parties, so it comes from the expectations and is
  // not fixed here.
  const int note = cons["note"]["row"].get<int>();
  EXPECT_EQ(cs.at(note, 3)->text, cons["note"]["label"].get<std::string>());
  // The JSON holds the formula without its equals sign, while the reader returns it with one.
  EXPECT_EQ(cs.at(note, 8)->formula, "=" + cons["note"]["formula"].get<std::string>());
  EXPECT_NEAR(cs.at(note, 8)->number, want["credit"].get<double>(), 0.005);

  const auto& idx = want["index"];
  const auto& is = b.book.sheet("Index");
  EXPECT_EQ(is.at("A1")->text, idx["title"].get<std::string>());
  // Details start in row 3, beneath the title and an empty row. r is set again for the part rows,
  // which follow the header row directly.
  int r = 3;
  for (const auto& d : idx["details"]) {
    EXPECT_EQ(is.at(r, 1)->text, d[0].get<std::string>());
    EXPECT_EQ(is.at(r, 2)->text, d[1].get<std::string>());
    ++r;
  }
  const int header_row = idx["header_row"].get<int>();
  for (int c = 1; c <= 8; ++c)
    EXPECT_EQ(is.at(header_row, c)->text,
              idx["headers"][static_cast<std::size_t>(c - 1)].get<std::string>());
  r = header_row + 1;
  for (const auto& pr : idx["part_rows"]) {
    for (int c = 1; c <= 8; ++c) expect_value(is, r, c, pr[static_cast<std::size_t>(c - 1)]);
    ++r;
  }
  const int credit_row = idx["credit_row"].get<int>();
  EXPECT_EQ(is.at(credit_row, 2)->text, idx["credit_label"].get<std::string>());
  EXPECT_NEAR(is.at(credit_row, 8)->number, idx["credit_cell"].get<double>(), 0.005);

  // The result tallies all ten parts in order.
  ASSERT_EQ(b.result.tally.parts.size(), 10u);
  // The ASSERT on the size comes first because the checks below index the first and tenth entries
  // directly.
  EXPECT_EQ(b.result.tally.parts[0].part->id, "I");
  EXPECT_EQ(b.result.tally.parts[9].part->id, "X");
  for (const auto& part : b.result.tally.parts) {
    // Parties and transactions are compared part by part through the numeral, so a wrong count is
    // reported with the part it belongs to.
    EXPECT_EQ(part.parties, want["parts"][std::string(part.part->id)]["parties"].get<std::size_t>())
        << std::string(part.part->id);
    EXPECT_EQ(part.transactions,
              want["parts"][std::string(part.part->id)]["txns"].get<std::size_t>())
        << std::string(part.part->id);
  }
}

TEST(BuildWorkbook, SheetsCarryPanesFiltersWidthsAndGridLines) {
  Built b = build(basic_rows());
  for (const auto& s : b.book.sheets) EXPECT_TRUE(s.gridlines) << s.name;
  const auto& p1 = b.book.sheet("Part I");
  EXPECT_EQ(p1.heights.at(1), 22);
  // The title is merged over the table's full width, here eleven columns, A to K.
  EXPECT_EQ(p1.merges, std::vector<std::string>{"A1:K1"});
  // "ICICI BANK LIMITED" (18) widens Party Name to 20; "Sr. No." stays at the floor.
  EXPECT_DOUBLE_EQ(xlsx::shown_width(p1.widths.at(1)), 20);
  // The seven characters of "Sr. No." plus the margin of 2 would give 9, below the floor of 10.
  // The 22 characters checked next give 24.
  EXPECT_DOUBLE_EQ(xlsx::shown_width(p1.widths.at(3)), 10);
  EXPECT_DOUBLE_EQ(xlsx::shown_width(p1.widths.at(9)), 24);  // "Amount Paid / Credited" (22)
  // The Index is a page to read, not one table with a header in row 2, so it must have neither
  // panes nor a filter.
  EXPECT_FALSE(b.book.sheet("Index").frozen.has_value());
  EXPECT_FALSE(b.book.sheet("Index").autofilter.has_value());
}

// A part far longer than the batches in which its rows go out: every row arrives whole and
// styled, the filter and panes cover them all, and the TOTAL row sums all of them.
TEST(BuildWorkbook, LongPartKeepsEveryRowAcrossBatches) {
  constexpr int N = 9000;  // a little over two batches of 4,096 rows
  PartRows rows;
  auto& part = rows["I"];
  // The party header is borrowed from the sample rows; the one party row that follows must fit its
  // columns.
  part.push_back(PART_I_ROWS[0]);
  part.push_back(row({"1", "ACME LIMITED", "TANA12345B", "1.00", "1.00", "1.00"}));
  part.push_back(row({"Sr. No.", "Section 1", "Amount Paid / Credited"}));
  // A quarter is exact in binary, so each amount and the sum can be compared without rounding
  // error: row 1 is 1.25 and row 9000 is 9000.25.
  for (int i = 1; i <= N; ++i)
    part.push_back(RawRow{std::to_string(i), "194A", std::to_string(i) + ".25"});

  Built b = build(rows);
  const auto& s = b.book.sheet("Part I");
  // Two context columns, Party Name and TAN / PAN, come before the statement's three, so the table
  // runs from A to E and the amount is in column 5.
  EXPECT_EQ(s.merges, std::vector<std::string>{"A1:E1"});
  EXPECT_EQ(s.heights.at(1), 22);
  EXPECT_EQ(s.frozen, "A3");
  EXPECT_EQ(s.autofilter, "A2:E" + std::to_string(N + 2));
  for (int i = 1; i <= N; ++i) {
    const int r = i + 2;
    const auto* name = s.at(r, 1);
    const auto* amount = s.at(r, 5);
    ASSERT_NE(name, nullptr) << r;
    ASSERT_NE(amount, nullptr) << r;
    // ASSERT ends the test at the first bad row; EXPECT could print thousands of failures for a
    // single fault at a batch border.
    ASSERT_EQ(name->text, "ACME LIMITED") << r;
    ASSERT_EQ(amount->number, i + 0.25) << r;
    ASSERT_EQ(amount->style.numfmt, NUMFMT_CODE) << r;
    ASSERT_TRUE(amount->style.border.thin_all(BORDER_COLOUR)) << r;
    ASSERT_TRUE(s.at(r, 4)->style.border.thin_all(BORDER_COLOUR)) << r;
  }
  const auto* total = s.at(N + 3, 5);
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->formula, "=SUM(E3:E" + std::to_string(N + 2) + ")");
  // For 9,000 rows this is 40,504,500 for the whole parts plus 2,250 for the quarters: 40,506,750.
  // A row lost or written twice between batches would change it.
  EXPECT_DOUBLE_EQ(total->number, N * (N + 1) / 2.0 + N * 0.25);
  EXPECT_EQ(s.at(N + 3, 1)->text, "TOTAL");
  // Nothing may follow the TOTAL row, not even an empty styled cell.
  EXPECT_EQ(s.at(N + 4, 1), nullptr);
}

// One part's rows, what its sheet and its Consolidated rows must show.
struct PartCase {
  const char* name;
  std::string numeral;
  // The raw rows as extracted, headers included; a header row opens either a party table or a
  // transaction table.
  std::vector<RawRow> rows;
  std::vector<std::string> headers;      // of the part's sheet; empty: no sheet
  // Compared with the formula of the cell when it has one, otherwise with its text, so one field
  // serves a summed column A and the "TOTAL" label.
  std::string total_a;                   // TOTAL row, column A: formula or text
  std::vector<std::int64_t> txn_counts;  // "# Txns" of the part's parties; empty: no Consolidated
  std::vector<std::vector<std::string>>
      first_cols;  // texts of the first data rows, left to right (prefix)
};

// Must stay above PART_CASES, which copies it while static objects are set up; within one source
// file that happens in order of definition.
const std::vector<RawRow> TXNS_BEFORE_PARTY = {
    row({"Sr. No.", "Section", "Amount"}),
    row({"1", "194A", "100.00"}),
    row({"2", "194A", "200.00"}),
    row({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"}),
    row({"1", "ACME", "TAN1", "30.00"}),
};

// Several cases put a transaction straight after a party row, with no header of its own. It is
// expected under the last transaction header seen: in the mixed case the row 2, 194C, 7.00 shows
// 194C under Section and gets ACME and TAN1 as context. The row before ACME keeps empty context
// cells and is not counted for ACME, whose count is 1.
const std::vector<PartCase> PART_CASES = {
    {"parties without transactions get no sheet",
     "IV",
     {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number",
           "Total Transaction Amount", "Total TDS Deposited"}),
      row({"1", "BUYER LTD", "ABCDE1234F", "ACK1", "1,000.00", "10.00"})},
     {},
     "",
     {0},
     {}},
    {"Part X: no context columns, serial numbers summed in column A",
     "X",
     {row({"Sr. No.", "Financial Year", "Total Default"}), row({"1", "2023-24", "200.00"}),
      row({"2", "2022-23", "15.00"})},
     {"Sr. No.", "Financial Year", "Total Default"},
     "=SUMIFS(A3:A4,B3:B4,\"<>\")",
     {},
     {{"", "2023-24"}}},
    {"transactions before the first party have no context columns",
     "II",
     TXNS_BEFORE_PARTY,
     {"Sr. No.", "Section", "Amount"},
     "=SUM(A3:A4)",
     {0},
     {{"", "194A"}}},
    {"mixed: transactions without context show empty context cells",
     "I",
     {row({"Sr. No.", "Section", "Amount"}), row({"1", "194A", "5.00"}),
      row({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"}),
      row({"1", "ACME", "TAN1", "30.00"}), row({"2", "194C", "7.00"})},
     {"Party Name", "TAN / PAN", "Sr. No.", "Section", "Amount"},
     "TOTAL",
     {1},
     {{"", "", "", "194A"}, {"ACME", "TAN1", "", "194C"}}},
    {"two parties with one name (branches with their own TANs) count their own transactions",
     "I",
     {row({"Sr. No.", "Name of Deductor", "TAN of Deductor"}), row({"1", "SAME", "T1"}),
      row({"Sr. No.", "Section", "Amount"}), row({"1", "194A", "1.00"}),
      row({"Sr. No.", "Name of Deductor", "TAN of Deductor"}), row({"2", "SAME", "T2"}),
      row({"1", "194A", "2.00"}), row({"2", "194A", "3.00"})},
     {"Party Name", "TAN / PAN", "Sr. No.", "Section", "Amount"},
     "TOTAL",
     {1, 2},
     {{"SAME", "T1"}, {"SAME", "T2"}}},
    {"a party without a name column counts the transactions under it, not those before it",
     "I",
     {row({"Sr. No.", "Section", "Amount"}), row({"1", "194A", "5.00"}),
      row({"Sr. No.", "Deductor Name", "of TAN"}),  // mentions "Name of" only across two cells
      row({"1", "NONAME", "TAN9"}), row({"2", "194C", "7.00"})},
     {"Party Name", "TAN / PAN", "Sr. No.", "Section", "Amount"},
     "TOTAL",
     {1},
     {{"", "", "", "194A"}, {"", "TAN9", "", "194C"}}},
    {"empty acknowledgement adds no column; a statement column named like a context column fills "
     "both",
     "VIII",
     {row({"Sr. No.", "Name of Deductee", "PAN of Deductee", "Acknowledgement Number"}),
      row({"1", "DEE", "PAN1", ""}), row({"Sr. No.", "Party Name", "Amount"}),
      row({"1", "OWN NAME", "9.00"})},
     {"Party Name", "TAN / PAN", "Sr. No.", "Party Name", "Amount"},
     "TOTAL",
     {1},
     {{"OWN NAME", "PAN1", "", "OWN NAME"}}},
    {"acknowledgement numbers become a column",
     "IV",
     {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number"}),
      row({"1", "B", "P", "AK77"}), row({"Sr. No.", "Amount"}), row({"1", "9.00"})},
     {"Party Name", "TAN / PAN", "Acknowledgement", "Sr. No.", "Amount"},
     "TOTAL",
     {1},
     {{"B", "P", "AK77"}}},
};

TEST(BuildWorkbook, PartEdgeCases) {
  for (const auto& c : PART_CASES) {
    SCOPED_TRACE(c.name);
    PartRows rows;
    rows[c.numeral] = c.rows;
    Built b = build(rows);
    const std::string sheet_name = "Part " + c.numeral;
    // The expected sheet list is built from the case in the order of the book. Index is there for
    // every case, the part's sheet needs transactions, and Consolidated needs parties.
    std::vector<std::string> names = {"Index"};
    if (!c.headers.empty()) names.push_back(sheet_name);
    if (!c.txn_counts.empty()) names.push_back("Consolidated");
    // A credit part's transactions with a Section column give By Section; its parties By Quarter.
    const bool credit = c.numeral == "I" || c.numeral == "IV";
    // The Section column is looked up among the part sheet's headers, so a credit part without
    // transactions, whose list is empty, expects no By Section.
    const bool sections =
        std::find(c.headers.begin(), c.headers.end(), "Section") != c.headers.end();
    if (credit && sections) names.push_back("By Section");
    if (credit && !c.txn_counts.empty()) names.push_back("By Quarter");
    EXPECT_EQ(b.book.names(), names);
    if (!c.headers.empty()) {
      const auto& s = b.book.sheet(sheet_name);
      for (std::size_t j = 0; j < c.headers.size(); ++j)
        EXPECT_EQ(s.at(2, static_cast<int>(j) + 1)->text, c.headers[j]);
      // No cell right of the last header: this catches a context column added when it should be
      // left out, such as an empty Acknowledgement.
      EXPECT_EQ(s.at(2, static_cast<int>(c.headers.size()) + 1), nullptr);
      // The TOTAL row is found as the last row of the sheet, so a row written beneath it would
      // fail the next check.
      const int total = s.last_row();
      const auto* a = s.at(total, 1);
      EXPECT_EQ(a->formula.empty() ? a->text : a->formula, c.total_a);
      for (std::size_t i = 0; i < c.first_cols.size(); ++i) {
        for (std::size_t j = 0; j < c.first_cols[i].size(); ++j) {
          // Cases leave the serial number empty because it is stored as a number and has no text
          // to compare. An empty entry under another header is a real expectation: the cell must
          // hold no text.
          if (c.first_cols[i][j].empty() && c.headers[j] == "Sr. No.") continue;  // a number
          const auto* cell = s.at(3 + static_cast<int>(i), static_cast<int>(j) + 1);
          ASSERT_NE(cell, nullptr);
          EXPECT_EQ(cell->text, c.first_cols[i][j]) << "row " << i << " col " << j;
        }
      }
    }
    if (!c.txn_counts.empty()) {
      const auto& s = b.book.sheet("Consolidated");
      for (std::size_t i = 0; i < c.txn_counts.size(); ++i) {
        // Column 9 holds the transaction count. Parties start in row 3 in statement order, so two
        // parties with one name are told apart by position: 1 for the first and 2 for the second.
        const auto* n = s.at(3 + static_cast<int>(i), 9);
        EXPECT_EQ(n->kind, Kind::number);
        EXPECT_EQ(n->number, static_cast<double>(c.txn_counts[i]));
        // Counts are aligned left, unlike amounts.
        EXPECT_EQ(n->style.horizontal, "left");
      }
      EXPECT_EQ(s.at(3 + static_cast<int>(c.txn_counts.size()), 9)->formula,
                "");  // counts are never summed
    }
  }
}

TEST(BuildWorkbook, ConsolidatedRecordsAndCreditNote) {
  PartRows rows;
  rows["I"] = PART_I_ROWS;
  rows["IV"] = {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Acknowledgement Number",
                     "Total Transaction Amount", "Total TDS Deposited"}),
                row({"1", "BUYER LTD", "ABCDE1234F", "ACK1", "1,000.00", "10.25"})};
  rows["VIII"] = {row({"Sr. No.", "Name of Deductee", "PAN of Deductee", "Total TDS Deposited"}),
                  row({"1", "DEE", "PAN1", "999.00"})};
  // The deposited value is no number on purpose: it must show as text in the row and add nothing
  // to the sums below.
  rows["II"] = {row({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total TDS Deposited"}),
                row({"1", "INFO", "T2", "not a number"})};
  Built b = build(rows);
  const auto& s = b.book.sheet("Consolidated");
  // Rows by part order: I (2), II, IV, VIII.
  const std::vector<std::vector<std::string>> texts = {
      {"I", "Credit", "ICICI BANK LIMITED", "MUMI10105E", ""},
      {"I", "Credit", "INFOSYS LIMITED", "BLRI01234F", ""},
      {"II", "", "INFO", "T2", ""},
      {"IV", "Credit", "BUYER LTD", "ABCDE1234F", "ACK1"},
      {"VIII", "Own TDS deposited", "DEE", "PAN1", ""},
  };
  // Five parties fill rows 3 to 7. Just the first five columns, which hold texts, are compared
  // here; selected amounts follow by cell name.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (std::size_t j = 0; j < texts[i].size(); ++j) {
      const auto* cell = s.at(3 + static_cast<int>(i), static_cast<int>(j) + 1);
      if (texts[i][j].empty()) {
        EXPECT_EQ(cell->kind, Kind::blank);
      } else {
        EXPECT_EQ(cell->text, texts[i][j]);
      }
    }
  }
  EXPECT_EQ(s.at("H5")->text, "not a number");
  EXPECT_EQ(s.at("H5")->style.horizontal, "left");
  EXPECT_EQ(s.at("F6")->number, 1000.0);  // "Total Transaction" amount of Part IV
  EXPECT_EQ(s.at("H8")->formula, "=SUM(H3:H7)");
  // The parts give 57,939.25. The text in H5 adds nothing, while the 999 of Part VIII does count
  // in this plain total.
  EXPECT_NEAR(s.at("H8")->number, 2430 + 54500 + 10.25 + 999, 1e-9);
  EXPECT_EQ(s.at("A8")->text, "TOTAL");
  EXPECT_EQ(s.at("I8")->formula, "");
  EXPECT_EQ(s.frozen, "A3");
  // Ends at row 7, so neither the TOTAL in row 8 nor the note in row 10 can be filtered away.
  EXPECT_EQ(s.autofilter, "A2:I7");

  // Row 9 empty, note in row 10.
  for (int c = 1; c <= 9; ++c) EXPECT_EQ(s.at(9, c), nullptr);
  // The label has the bold dark font of a total but no fill, so the highlight stays on the amount
  // alone.
  const auto* label = s.at("C10");
  EXPECT_EQ(label->text, "Tax credit available (Nature = Credit):");
  EXPECT_TRUE(label->style.font.bold);
  EXPECT_EQ(label->style.font.colour, "1A1F3D");
  EXPECT_EQ(label->style.fill.pattern, "none");
  EXPECT_EQ(label->style.horizontal, "");
  EXPECT_TRUE(label->style.border.thin_all(BORDER_COLOUR));
  // The condition reads the Nature column, B, so the file itself picks the credit rows. The sum is
  // 56,940.25, which is the table's total less the 999 of Part VIII.
  const auto* note = s.at("H10");
  EXPECT_EQ(note->formula, "=SUMIF(B3:B7,\"Credit\",H3:H7)");
  EXPECT_NEAR(note->number, 2430 + 54500 + 10.25, 1e-9);  // Part VIII is not a credit
  EXPECT_EQ(note->style.fill.colour, "FFE699");
  EXPECT_EQ(note->style.numfmt, NUMFMT_CODE);
  EXPECT_EQ(note->style.font.colour, "1A1F3D");
  EXPECT_EQ(note->style.horizontal, "");
  EXPECT_TRUE(note->style.border.thin_all(BORDER_COLOUR));
  // The cells between label and amount are present and bordered though empty, so the note reads as
  // one box from C to H. B10 and I10, just outside it, must not exist.
  for (const char* ref : {"D10", "E10", "F10", "G10"}) {
    ASSERT_NE(s.at(ref), nullptr) << ref;
    EXPECT_EQ(s.at(ref)->kind, Kind::blank);
    EXPECT_TRUE(s.at(ref)->style.border.thin_all(BORDER_COLOUR)) << ref;
  }
  EXPECT_EQ(s.at("B10"), nullptr);
  EXPECT_EQ(s.at("I10"), nullptr);
}

TEST(BuildWorkbook, IndexWithAllDetailsAndFourParts) {
  PartRows rows;
  rows["I"] = PART_I_ROWS;
  // A transaction with no party at all: the Index must show 0 parties and 1 transaction for this
  // part.
  rows["II"] = {row({"Sr. No.", "Section", "Amount"}), row({"1", "194A", "5.00"})};
  // The two amounts cancel to zero, which must leave the Index cell empty. The deposits 0.1 and
  // 0.2 test the opposite: a sum that is not exact in binary.
  rows["IV"] = {row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Total Transaction Amount",
                     "Total TDS Deposited"}),
                row({"1", "B1", "P1", "100.00", "0.1"}),
                row({"Sr. No.", "Name of Buyer", "PAN of Buyer", "Total Transaction Amount",
                     "Total TDS Deposited"}),
                row({"2", "B2", "P2", "-100.00", "0.2"})};
  rows["X"] = {row({"Sr. No.", "Financial Year", "Total Default"}),
               row({"1", "2023-24", "200.00"})};
  // Given in another order than the Index shows them, so the checks below prove that the sheet
  // sets its own order.
  const Meta meta = {{"Data updated till", "6-Jul-2025"}, {"PAN", "AAAPL1234C"},
                     {"Financial Year", "2024-25"},       {"Assessment Year", "2025-26"},
                     {"Name of Assessee", "R K"},         {"Address", "12345"}};
  Built b = build(rows, meta);
  const auto& s = b.book.sheet("Index");
  // Part IV has parties but no transactions, so it gets no sheet of its own, though it still has a
  // row in the Index and in Consolidated.
  EXPECT_EQ(b.book.names(), (std::vector<std::string>{"Index", "Part I", "Part II", "Part X",
                                                      "Consolidated", "By Section", "By Quarter"}));

  const auto* title = s.at("A1");
  EXPECT_EQ(title->text, "FORM 26AS  -  ANNUAL TAX STATEMENT");
  EXPECT_EQ(title->style.font.size, 13);
  EXPECT_EQ(title->style.fill.colour, "1E2A6A");
  EXPECT_EQ(title->style.horizontal, "");
  // The title spans A to F although the table below runs to column H.
  EXPECT_EQ(s.merges, std::vector<std::string>{"A1:F1"});
  EXPECT_EQ(s.heights.at(1), 24);

  const std::vector<std::string> keys = {"Name of Assessee",  "PAN",
                                         "Financial Year",    "Assessment Year",
                                         "Data updated till", "Address"};
  // Six details fill rows 3 to 8; row 9 stays empty and the table header lands in row 10.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const int r = 3 + static_cast<int>(i);
    EXPECT_EQ(s.at(r, 1)->text, keys[i]);
    EXPECT_TRUE(s.at(r, 1)->style.font.bold);
    EXPECT_TRUE(s.at(r, 1)->style.border.thin_all(BORDER_COLOUR));
    EXPECT_EQ(s.at(r, 2)->text, meta.at(keys[i]).value());
    EXPECT_EQ(s.at(r, 2)->style.font.size, 10);
    EXPECT_TRUE(s.at(r, 2)->style.border.thin_all(BORDER_COLOUR));
  }
  EXPECT_EQ(s.at("B8")->kind, Kind::text);  // "12345" stays text
  // The details box is two columns wide, so nothing may stand beside it.
  EXPECT_EQ(s.at("C3"), nullptr);

  EXPECT_EQ(s.at("A10")->text, "Part");
  EXPECT_EQ(s.at("H10")->text, "Total Deposited");
  EXPECT_EQ(s.at("H10")->style.fill.colour, "283888");

  struct IndexRow {
    std::vector<std::string> texts;
    double parties, txns;
    std::optional<double> amount, tax, deposited;
  };
  // One entry per part that has rows, in part order, for Index rows 11 to 14. An empty optional
  // means the cell must be blank, not zero.
  const std::vector<IndexRow> want = {
      {{"I", "Tax Deducted at Source", "Credit"}, 2, 4, 1114300, 56930, 56930},
      {{"II", "TDS for 15G / 15H", "Info"}, 0, 1, {}, {}, {}},
      {{"IV", "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor", "Credit"},
       2,
       0,
       {},
       {},
       0.1 + 0.2},
      {{"X", "TDS / TCS Defaults", "Default payable"}, 0, 1, {}, {}, {}},
  };
  for (std::size_t i = 0; i < want.size(); ++i) {
    const int r = 11 + static_cast<int>(i);
    SCOPED_TRACE(r);
    for (int c = 1; c <= 8; ++c) {
      const auto* cell = s.at(r, c);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(cell->style.font.size, 10);
      EXPECT_TRUE(cell->style.border.thin_all(BORDER_COLOUR));
    }
    for (int c = 1; c <= 3; ++c)
      EXPECT_EQ(s.at(r, c)->text, want[i].texts[static_cast<std::size_t>(c - 1)]);
    EXPECT_EQ(s.at(r, 4)->number, want[i].parties);
    EXPECT_EQ(s.at(r, 5)->number, want[i].txns);
    EXPECT_EQ(s.at(r, 4)->style.horizontal, "");
    // Sheet columns 6 to 8 take these three sums, hence the index c - 6 below.
    const std::optional<double> sums[3] = {want[i].amount, want[i].tax, want[i].deposited};
    for (int c = 6; c <= 8; ++c) {
      const auto* cell = s.at(r, c);
      // Tests whether a sum is expected at all, not whether it differs from zero.
      if (auto v = sums[c - 6]) {
        EXPECT_EQ(cell->kind, Kind::number);
        EXPECT_NEAR(cell->number, *v, 1e-12);  // the file keeps 16 significant digits
        EXPECT_EQ(cell->style.numfmt, NUMFMT_CODE);
        EXPECT_EQ(cell->style.horizontal, "right");
      } else {
        EXPECT_EQ(cell->kind, Kind::blank);  // zero sums are left empty
        EXPECT_EQ(cell->style.numfmt, "General");
      }
    }
  }
  // One empty row parts the table, which ends in row 14, from the credit line in row 16.
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(s.at(15, c), nullptr);

  // The parentheses matter: each part's deposits are added first and then joined to the credit.
  // Floating-point addition depends on grouping, and the next line compares exactly.
  const double credit = 56930 + (0.1 + 0.2);
  EXPECT_EQ(b.result.credit, credit);  // unrounded
  const auto* label = s.at("B16");
  EXPECT_EQ(label->text, "TOTAL TAX CREDIT (Parts I + IV + VI)");
  EXPECT_EQ(label->style.font.colour, "1A1F3D");
  EXPECT_EQ(label->style.fill.pattern, "none");
  const auto* cell = s.at("H16");
  EXPECT_EQ(cell->formula, "");
  // The cell holds the credit rounded to two decimals, as a plain number without a formula, while
  // the returned result keeps the full double.
  EXPECT_EQ(cell->number, 56930.3);
  EXPECT_EQ(cell->style.fill.colour, "FFE699");
  EXPECT_EQ(cell->style.horizontal, "right");
  EXPECT_EQ(cell->style.numfmt, NUMFMT_CODE);
  EXPECT_TRUE(cell->style.font.bold);
  // The credit box runs from B to H, so column A of that row has no cell.
  for (int c = 2; c <= 8; ++c) EXPECT_TRUE(s.at(16, c)->style.border.thin_all(BORDER_COLOUR)) << c;
  EXPECT_EQ(s.at("A16"), nullptr);

  // Column B stays at 52 although the description of Part IV has 56 characters: Index widths do
  // not follow the longest text as those of the part sheets do.
  const double widths[] = {17, 52, 20, 16, 16, 16, 16, 16};
  for (int c = 1; c <= 8; ++c) EXPECT_DOUBLE_EQ(xlsx::shown_width(s.widths.at(c)), widths[c - 1]);
}

TEST(BuildWorkbook, IndexEdgeCases) {
  struct Case {
    const char* name;
    PartRows rows;
    Meta meta;
    // Row 4 without details, otherwise one row further for each detail shown: one detail gives row
    // 5.
    int header_row;
    int credit_row;
    // The rounded number in the sheet; `credit` is the unrounded one returned. They differ for 0.1
    // + 0.2, where the cell must be 0.3.
    double credit_cell;
    double credit;
  };
  // The credit row is the header row plus the number of parts plus 2: 4 + 0 + 2 = 6 for an empty
  // statement and 4 + 3 + 2 = 9 for three parts.
  const std::vector<Case> cases = {
      {"empty statement: Index alone, credit zero", {}, {}, 4, 6, 0.0, 0.0},
      {"empty and missing details leave no gap",
       {},
       {{"PAN", std::string("")},
        {"Address", std::nullopt},
        {"Financial Year", std::string("2024-25")}},
       5,
       7,
       0.0,
       0.0},
      {"deposited 0.1 and 0.2: cell 0.3, total unrounded",
       {{"I",
         {row({"Sr. No.", "Name of Deductor", "Total TDS Deposited"}), row({"1", "A", "0.1"}),
          row({"Sr. No.", "Name of Deductor", "Total TDS Deposited"}), row({"2", "B", "0.2"})}}},
       {},
       4,
       7,
       0.3,
       0.1 + 0.2},
      {"Part VIII and text or cancelling credit sums add nothing",
       {{"VIII",
         {row({"Sr. No.", "Name of Deductee", "Total TDS Deposited"}), row({"1", "A", "500.00"})}},
        {"VI",
         {row({"Sr. No.", "Name of Collector", "Total TCS Deposited"}), row({"1", "C", "n/a"})}},
        {"I",
         {row({"Sr. No.", "Name of Deductor", "Total TDS Deposited"}), row({"1", "A", "5.00"}),
          row({"Sr. No.", "Name of Deductor", "Total TDS Deposited"}), row({"2", "B", "-5.00"})}}},
       {},
       4,
       9,
       0.0,
       0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Built b = build(c.rows, c.meta);
    const auto& s = b.book.sheet("Index");
    EXPECT_EQ(s.at(c.header_row, 1)->text, "Part");
    if (c.header_row == 4) {
      EXPECT_EQ(s.at(3, 1), nullptr);  // no details, no box
    }
    EXPECT_EQ(s.at(c.credit_row, 2)->text, "TOTAL TAX CREDIT (Parts I + IV + VI)");
    // Even a zero credit is written as a number, unlike a zero sum in a part's row, which is left
    // blank.
    EXPECT_EQ(s.at(c.credit_row, 8)->kind, Kind::number);
    EXPECT_EQ(s.at(c.credit_row, 8)->number, c.credit_cell);
    EXPECT_EQ(b.result.credit, c.credit);
    // Below the credit, after one empty row, the line of the checks, which all pass here.
    ASSERT_NE(s.at(c.credit_row + 2, 2), nullptr);
    // rfind with position 0 tests for a prefix: it can match only at the start of the text.
    EXPECT_EQ(s.at(c.credit_row + 2, 2)->text.rfind("Checks: ", 0), 0u);
    EXPECT_NE(s.at(c.credit_row + 2, 2)->text.find(" passed"), std::string::npos);
    // The line of the checks must be the last thing on the sheet.
    EXPECT_EQ(s.last_row(), c.credit_row + 2);
  }
  Built empty = build({});
  EXPECT_EQ(empty.book.names(), std::vector<std::string>{"Index"});
  // Credit parts whose deposited values are texts or cancel leave their cell empty.
  Built mixed = build(cases[3].rows);
  // The rows come from the fourth case above, so reordering `cases` would change what is tested
  // here. The parts fill rows 5 to 7 in part order, not in the order in which the case lists them.
  const auto& s = mixed.book.sheet("Index");
  EXPECT_EQ(s.at("A5")->text, "I");
  // 5.00 and -5.00 cancel, so the cell is blank although both deposits are numbers.
  EXPECT_EQ(s.at("H5")->kind, Kind::blank);
  EXPECT_EQ(s.at("A6")->text, "VI");
  EXPECT_EQ(s.at("H6")->kind, Kind::blank);
  EXPECT_EQ(s.at("A7")->text, "VIII");
  // Part VIII still shows its own deposits in its row; the 500 is left out of the credit alone,
  // which the loop above found to be 0.
  EXPECT_EQ(s.at("H7")->number, 500.0);
}

}  // namespace
}  // namespace form26as
