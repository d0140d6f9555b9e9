// The shared sample statements (drawn by another PDF producer) converted end to end with
// `convert`: every sheet of the saved workbook, the summary rows and the credit against the
// sample's expected results.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "conversion/convert.h"
#include "support/xlsx_reader.h"

using namespace form26as;
using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path SAMPLES = fs::path(FORM26AS_SHARED_DIR) / "samples";
// Half of one hundredth: amounts a whole hundredth apart, such as 100.00 and 100.01, fail the
// comparison.
constexpr double TOLERANCE = 0.005;

// One sample converted once per test run, into its own scratch folder.
struct Converted {
  json expected;
  ConversionResult result;
  xlsx::Workbook book;
  fs::path dir;
  // Runs when the cache is destroyed at program exit, or at once if the conversion throws. The
  // error_code overload keeps a failed removal from throwing out of a destructor.
  ~Converted() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Gives the tests one shared, read-only result per sample, so the several tests of a sample
// convert it once. The reference stays valid for the whole run, because entries are never removed
// from the cache.
const Converted& converted(const std::string& name) {
  static std::map<std::string, std::unique_ptr<Converted>> cache;
  auto& slot = cache[name];
  if (!slot) {
    auto c = std::make_unique<Converted>();
    std::ifstream in(SAMPLES / (name + ".expected.json"));
    c->expected = json::parse(in);
    // mkdtemp overwrites the six X characters in place, so it needs a writable string of our own,
    // not a literal.
    std::string pattern = (fs::temp_directory_path() / "samples_test.XXXXXX").string();
    c->dir = ::mkdtemp(pattern.data());
    const std::string out = (c->dir / (name + ".xlsx")).string();
    c->result = convert((SAMPLES / (name + ".pdf")).string(), out);
    c->book = xlsx::read_xlsx(out);
    // The slot is filled last. If reading, parsing or converting throws, it stays null, so the
    // next test tries again instead of using a half-filled result.
    slot = std::move(c);
  }
  return *slot;
}

std::string column_letters(int col) {
  std::string s;
  // Letters have no zero digit, hence the col - 1 at each step. Column 28 gives 27 % 26 = 1, "B",
  // then 27 / 26 = 1 gives "A" in front: "AB". Column 26 gives "Z" and stops at 0.
  for (; col > 0; col = (col - 1) / 26)
    s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
  return s;
}

const char* kind_name(xlsx::Kind kind) {
  switch (kind) {
    case xlsx::Kind::blank:
      return "blank";
    case xlsx::Kind::number:
      return "number";
    case xlsx::Kind::text:
      return "text";
    case xlsx::Kind::boolean:
      return "boolean";
    case xlsx::Kind::error:
      return "error";
  }
  return "?";
}

std::string where(const xlsx::Sheet& sheet, int row, int col) {
  return sheet.name + "!" + column_letters(col) + std::to_string(row);
}

// The cell at (row, col) holds what the expected results say: a real number within the
// tolerance, a text exactly, the empty text as an empty or missing cell, null as no value.
void expect_cell(const xlsx::Sheet& sheet, int row, int col, const json& want) {
  SCOPED_TRACE(where(sheet, row, col) + " expected " + want.dump());
  const xlsx::Cell* cell = sheet.at(row, col);
  // A missing cell passes here, so this case must return before the null check below. A cell that
  // does exist must still hold no formula, number, boolean or error.
  if (want.is_null() || (want.is_string() && want.get<std::string>().empty())) {
    if (cell) {
      EXPECT_TRUE(cell->formula.empty());
      EXPECT_TRUE(cell->kind == xlsx::Kind::blank ||
                  (cell->kind == xlsx::Kind::text && cell->text.empty()))
          << "holds '" << cell->text << "' / " << cell->number;
    }
    return;
  }
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->formula.empty()) << cell->formula;
  if (want.is_number()) {
    // The kind is checked first, so that a number stored as text fails here with its text shown.
    ASSERT_EQ(cell->kind, xlsx::Kind::number) << kind_name(cell->kind) << " '" << cell->text << "'";
    EXPECT_NEAR(cell->number, want.get<double>(), TOLERANCE);
  } else {
    ASSERT_EQ(cell->kind, xlsx::Kind::text) << kind_name(cell->kind) << " " << cell->number;
    EXPECT_EQ(cell->text, want.get<std::string>());
  }
}

void expect_text(const xlsx::Sheet& sheet, int row, int col, const std::string& want) {
  // Going through json lets an empty text take the same path as an empty expected value, where a
  // missing cell is accepted.
  expect_cell(sheet, row, col, json(want));
}

// Title in row 1, headers in row 2, the data rows from row 3, and the TOTAL row right below
// them: a sum formula over each numeric column whose cached result is the column's sum, the
// "TOTAL" label in column A unless column A is itself summed, and nothing else.
void expect_table(const xlsx::Sheet& sheet, const json& table) {
  expect_text(sheet, 1, 1, table["title"].get<std::string>());
  const json& headers = table["headers"];
  for (std::size_t c = 0; c < headers.size(); ++c)
    expect_text(sheet, 2, static_cast<int>(c) + 1, headers[c]);
  EXPECT_EQ(sheet.at(2, static_cast<int>(headers.size()) + 1), nullptr)
      << "a header beyond the last";

  const json& rows = table["rows"];
  ASSERT_EQ(rows.size(), table["n_rows"].get<std::size_t>());
  // With 4 data rows, first is 3, last is 6 and the TOTAL row is 7.
  const int first = 3, last = 2 + static_cast<int>(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    ASSERT_EQ(rows[r].size(), headers.size());
    for (std::size_t c = 0; c < headers.size(); ++c)
      expect_cell(sheet, first + static_cast<int>(r), static_cast<int>(c) + 1, rows[r][c]);
  }

  const int total = last + 1;
  std::vector<int> numeric = table["numeric_cols"].get<std::vector<int>>();
  for (int col = 1; col <= static_cast<int>(headers.size()); ++col) {
    SCOPED_TRACE(where(sheet, total, col));
    const xlsx::Cell* cell = sheet.at(total, col);
    if (std::find(numeric.begin(), numeric.end(), col) == numeric.end()) {
      if (col == 1) {
        expect_text(sheet, total, 1, "TOTAL");
      } else if (cell) {
        // A missing or blank cell passes in a column that is not summed; a formula or a number
        // does not.
        EXPECT_TRUE(cell->formula.empty()) << cell->formula;
        EXPECT_NE(cell->kind, xlsx::Kind::number);
      }
      continue;
    }
    ASSERT_NE(cell, nullptr);
    // A two-level table (years, then TANs) totals the rows whose upper column is filled.
    auto range = [&](int c) {
      return column_letters(c) + std::to_string(first) + ":" + column_letters(c) +
             std::to_string(last);
    };
    // Columns count from 1, so 0 can stand for no upper column. The contains check has to come
    // first: operator[] on a const json requires the key to exist.
    const int upper = table.contains("upper_col") ? table["upper_col"].get<int>() : 0;
    // With data in rows 3 to 6, column 3 gives =SUM(C3:C6), or =SUMIFS(C3:C6,A3:A6,"<>") when the
    // upper column is 1. The criterion "<>" picks the rows whose upper cell is not empty.
    EXPECT_EQ(cell->formula, upper ? "=SUMIFS(" + range(col) + "," + range(upper) + ",\"<>\")"
                                   : "=SUM(" + range(col) + ")");
    double sum = 0;
    for (const json& row : rows) {
      // Repeats the formula's choice of rows by hand. With an upper column, a row whose upper cell
      // is null or empty is left out even if its amount is a number, so amounts of the lower level
      // are not added on top of the upper ones. Without one, the amount's own cell decides.
      const json& u = upper ? row[upper - 1] : row[col - 1];
      const bool counts = !u.is_null() && !(u.is_string() && u.get<std::string>().empty());
      if (row[col - 1].is_number() && counts) sum += row[col - 1].get<double>();
    }
    ASSERT_EQ(cell->kind, xlsx::Kind::number);
    EXPECT_NEAR(cell->number, sum, TOLERANCE);
    // The totals are keyed by the column number as text, "5" for column 5. The cached result must
    // match both these and the sum worked out from the rows.
    EXPECT_NEAR(cell->number, table["totals"][std::to_string(col)].get<double>(), TOLERANCE);
  }
}

class Samples : public ::testing::TestWithParam<std::string> {};

TEST_P(Samples, SheetsInOrder) {
  const Converted& c = converted(GetParam());
  // The samples list the sheets up to Consolidated; the views of the credit parts come after it.
  std::vector<std::string> sheets = c.expected["sheets"].get<std::vector<std::string>>();
  // The whole list is compared, so a sheet that is missing, extra or out of place fails.
  sheets.insert(sheets.end(), {"By Section", "By Quarter"});
  EXPECT_EQ(c.book.names(), sheets);
}

TEST_P(Samples, PartSheets) {
  const Converted& c = converted(GetParam());
  for (const auto& [name, table] : c.expected["part_sheets"].items()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(c.book.has(name));
    const xlsx::Sheet& sheet = c.book.sheet(name);
    expect_table(sheet, table);
    // Title, headers and TOTAL take three rows besides the data: 4 data rows end at row 7.
    EXPECT_EQ(sheet.last_row(), 3 + table["n_rows"].get<int>()) << "nothing below the TOTAL row";
  }
}

TEST_P(Samples, ConsolidatedWithItsCreditNote) {
  const Converted& c = converted(GetParam());
  const json& want = c.expected["consolidated"];
  ASSERT_TRUE(c.book.has("Consolidated"));
  const xlsx::Sheet& sheet = c.book.sheet("Consolidated");
  expect_table(sheet, want);

  const int note = want["note"]["row"].get<int>();
  // The TOTAL row is n_rows + 3 and one row lies between it and the note. With 4 data rows, TOTAL
  // is in row 7 and the note in row 9.
  EXPECT_EQ(note, want["n_rows"].get<int>() + 5);
  expect_text(sheet, note, 3, want["note"]["label"].get<std::string>());
  const xlsx::Cell* formula = sheet.at(note, 8);
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(formula->formula, "=" + want["note"]["formula"].get<std::string>());
  // The json rows count from 0, the sheet from 1: row[7] is column 8, the same column that holds
  // the note's formula.
  double credit = 0;
  for (const json& row : want["rows"])
    if (row[1] == "Credit" && row[7].is_number()) credit += row[7].get<double>();
  ASSERT_EQ(formula->kind, xlsx::Kind::number);
  EXPECT_NEAR(formula->number, credit, TOLERANCE);
  EXPECT_EQ(sheet.last_row(), note);
}

TEST_P(Samples, IndexSheet) {
  const Converted& c = converted(GetParam());
  const json& want = c.expected["index"];
  ASSERT_TRUE(c.book.has("Index"));
  const xlsx::Sheet& sheet = c.book.sheet("Index");
  expect_text(sheet, 1, 1, want["title"].get<std::string>());

  int row = 3;
  for (const json& detail : want["details"]) {
    expect_text(sheet, row, 1, detail[0].get<std::string>());
    expect_text(sheet, row, 2,
                detail[1].get<std::string>());  // text even where it looks like a number
    ++row;
  }
  EXPECT_EQ(sheet.at(row, 1), nullptr) << "the row after the details stays empty";
  const int header = want["header_row"].get<int>();
  // One row separates the details from the headers. Four details fill rows 3 to 6, row 7 is empty
  // and the headers are in row 8.
  EXPECT_EQ(header, row + 1);
  const json& headers = want["headers"];
  for (std::size_t col = 0; col < headers.size(); ++col)
    expect_text(sheet, header, static_cast<int>(col) + 1, headers[col].get<std::string>());

  row = header + 1;
  for (const json& part : want["part_rows"]) {
    SCOPED_TRACE(part[0].get<std::string>());
    for (std::size_t col = 0; col < part.size(); ++col)
      expect_cell(sheet, row, static_cast<int>(col) + 1, part[col]);
    ++row;
  }
  const int credit_row = want["credit_row"].get<int>();
  // Here row is the first one after the parts, and the credit stands one further down.
  EXPECT_EQ(credit_row, row + 1);
  expect_text(sheet, credit_row, 2, want["credit_label"].get<std::string>());
  expect_cell(sheet, credit_row, 8, want["credit_cell"]);
  // The tolerance above cannot tell a rounded amount from an unrounded one: 1234.567 and 1234.57
  // differ by only 0.003. The last comparison therefore asks for the rounded value itself, give or
  // take the last bits of a double.
  const xlsx::Cell* credit = sheet.at(credit_row, 8);
  ASSERT_NE(credit, nullptr);
  // Rounded to two places when stored, not only when shown.
  EXPECT_DOUBLE_EQ(credit->number, std::round(want["credit_cell"].get<double>() * 100) / 100);
}

TEST_P(Samples, ConvertGivesDetailsSummaryAndCredit) {
  const Converted& c = converted(GetParam());
  // Only the details the sample lists are compared; others in the result do not fail the test.
  for (const auto& [key, value] : c.expected["meta"].items()) {
    ASSERT_TRUE(c.result.meta.count(key)) << key;
    EXPECT_EQ(c.result.meta.at(key), value.get<std::string>()) << key;
  }

  const json& want = c.expected["summary"];
  ASSERT_EQ(c.result.rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const SummaryRow& got = c.result.rows[i];
    const json& w = want[i];
    SCOPED_TRACE(w[0].get<std::string>());
    EXPECT_EQ(got.part, w[0]);
    EXPECT_EQ(got.desc, w[1]);
    // The number of parties is either a text or an integer. The alternative is asserted before
    // std::get, which throws on the wrong one.
    if (w[2].is_string()) {
      ASSERT_TRUE(std::holds_alternative<std::string>(got.parties));
      EXPECT_EQ(std::get<std::string>(got.parties), w[2]);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::int64_t>(got.parties));
      EXPECT_EQ(std::get<std::int64_t>(got.parties), w[2].get<std::int64_t>());
    }
    EXPECT_EQ(got.rows, w[3].get<std::int64_t>());
    // A total has three states, and each must match in kind too: a text or an absent total is not
    // the same as zero.
    if (w[4].is_number()) {
      ASSERT_TRUE(is_real(got.total));
      EXPECT_NEAR(std::get<double>(got.total), w[4].get<double>(), TOLERANCE);
    } else if (w[4].is_string()) {
      ASSERT_TRUE(is_text(got.total));
      EXPECT_EQ(std::get<std::string>(got.total), w[4]);
    } else {
      EXPECT_TRUE(is_absent(got.total));
    }
    EXPECT_EQ(got.nature, w[5]);
  }
  // Part X's summary total where the statement has one.
  const json& x_total = c.expected["x_total"];
  if (!x_total.is_null()) {
    // back() needs at least one row. Part X is looked for in the last row, so a part listed after
    // it would fail here.
    ASSERT_FALSE(c.result.rows.empty());
    ASSERT_EQ(c.result.rows.back().part, "X");
    ASSERT_TRUE(is_real(c.result.rows.back().total));
    EXPECT_NEAR(std::get<double>(c.result.rows.back().total), x_total.get<double>(), TOLERANCE);
  }

  EXPECT_NEAR(c.result.credit, c.expected["credit"].get<double>(), TOLERANCE);
  // The statement adds up: party totals, gross totals, serials and headers all agree.
  EXPECT_GT(c.result.checks.made, 10u);
  // No failures would also be the result of making no checks, which is why the number made is
  // tested as well.
  EXPECT_EQ(c.result.checks.failed, 0u)
      << (c.result.checks.failures.empty() ? "" : describe(c.result.checks.failures[0]));
  // The credit agrees with the "Credit" rows, added in row order.
  double credit_rows = 0;
  for (const SummaryRow& row : c.result.rows)
    if (row.nature == "Credit") credit_rows += std::get<double>(row.total);
  // Compared without a tolerance, so the order of adding matters: 0.1 + 0.2 + 0.3 gives a slightly
  // different double from 0.3 + 0.2 + 0.1.
  EXPECT_EQ(c.result.credit, credit_rows);
}

// Each name runs every test above once and must have both a .pdf and an .expected.json file in the
// samples folder.
INSTANTIATE_TEST_SUITE_P(Shared, Samples, ::testing::Values("basic", "multipage"));

}  // namespace
