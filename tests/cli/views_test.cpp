// The views of a converted statement (By Section, By Quarter, the credit by booking status on the
// Index sheet and in the JSON) worked out again from the part sheets' own rows, for generated
// statements of both layouts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"

namespace {

namespace fs = std::filesystem;
using form26as::xlsx::Cell;
using form26as::xlsx::Kind;
using form26as::xlsx::Sheet;
using form26as::xlsx::Workbook;

constexpr double TOLERANCE = 0.005;

struct Scratch {
  fs::path dir;
  Scratch() {
    char templ[] = "/tmp/views_test.XXXXXX";
    dir = mkdtemp(templ);
  }
  ~Scratch() { fs::remove_all(dir); }
};

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// ---- reading the part sheets as a person would ---------------------------------------------

std::string text_of(const Cell* c) {
  if (!c) return "";
  if (c->kind == Kind::number) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", c->number);
    return buf;
  }
  return c->text;
}

double number_of(const Cell* c) {
  return c && c->kind == Kind::number ? c->number : 0.0;
}

// The first column whose header (row 2) starts with one of the words; 0 when none does.
int column(const Sheet& s, std::initializer_list<const char*> starts) {
  for (const char* start : starts) {
    for (int col = 1; const Cell* c = s.at(2, col); ++col) {
      if (c->text.rfind(start, 0) == 0) return col;
    }
  }
  return 0;
}

// Slot 0..3 for the quarters of the financial year starting in April of fy, 4 outside it.
int slot_of(const std::string& date, int fy) {
  static const std::array<const char*, 12> MONTHS = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int day = 0, year = 0;
  char month[4] = {};
  if (std::sscanf(date.c_str(), "%d-%3s-%d", &day, month, &year) != 3) return 4;
  for (int m = 1; m <= 12; ++m) {
    if (MONTHS[static_cast<std::size_t>(m - 1)] != std::string(month)) continue;
    if (year == fy && m >= 4) return (m - 4) / 3;
    if (year == fy + 1 && m <= 3) return 3;
  }
  return 4;
}

struct Sums {
  std::int64_t transactions = 0;
  double amount = 0, tax = 0, deposited = 0, not_final = 0;
  std::array<double, 5> slots{};
};

struct Txn {
  std::string part, party, section, status;
  bool section_is_number = false;  // the part sheet holds the section as a number (192)
  double amount = 0, tax = 0, deposited = 0;
  int slot = 4;
};

void add(Sums& s, const Txn& t) {
  ++s.transactions;
  s.amount += t.amount;
  s.tax += t.tax;
  s.deposited += t.deposited;
  s.slots[static_cast<std::size_t>(t.slot)] += t.deposited;
  if (t.status != "F") s.not_final += t.deposited;
}

// Every transaction of a part sheet, in order, as its cells read.
std::vector<Txn> transactions(const Workbook& book, const std::string& part, int fy,
                              bool& has_section) {
  std::vector<Txn> txns;
  if (!book.has("Part " + part)) return txns;
  const Sheet& s = book.sheet("Part " + part);
  const int section = column(s, {"Section"});
  has_section = section > 0;
  const int date = column(s, {"Transaction Date", "Date of Deposit"});
  const int status = column(s, {"Status of Booking"});
  const int amount = column(s, {"Amount Paid"});
  const int tax = column(s, {"Tax Deducted", "Tax Collected"});
  const int deposited = column(s, {"TDS Deposited", "TCS Deposited"});
  const int name = column(s, {"Party Name"});
  EXPECT_GT(date, 0) << part;
  EXPECT_GT(deposited, 0) << part;
  EXPECT_EQ(text_of(s.at(s.last_row(), 1)), "TOTAL") << part;
  for (int r = 3; r < s.last_row(); ++r) {
    Txn t;
    t.part = part;
    t.party = text_of(s.at(r, name));
    t.section = text_of(s.at(r, section));
    t.section_is_number = s.at(r, section) && s.at(r, section)->kind == Kind::number;
    t.status = text_of(s.at(r, status));
    t.amount = number_of(s.at(r, amount));
    t.tax = number_of(s.at(r, tax));
    t.deposited = number_of(s.at(r, deposited));
    t.slot = slot_of(text_of(s.at(r, date)), fy);
    txns.push_back(t);
  }
  return txns;
}

// The data rows of a view sheet (between the header row and the TOTAL row), checking that each
// TOTAL cell stores the sum of its column from first_amount on.
std::vector<int> data_rows(const Sheet& s, int first_amount) {
  const int total = s.last_row();
  EXPECT_EQ(text_of(s.at(total, 1)), "TOTAL") << s.name;
  for (int col = first_amount; const Cell* h = s.at(2, col); ++col) {
    double sum = 0;
    for (int r = 3; r < total; ++r) sum += number_of(s.at(r, col));
    const Cell* t = s.at(total, col);
    EXPECT_TRUE(t && t->formula.rfind("=SUM(", 0) == 0) << s.name << " " << h->text;
    EXPECT_NEAR(number_of(t), sum, TOLERANCE) << s.name << " " << h->text;
  }
  std::vector<int> rows;
  for (int r = 3; r < total; ++r) rows.push_back(r);
  return rows;
}

void expect_sums(const Sheet& s, int row, int first, const Sums& want, bool with_totals,
                 const std::string& what) {
  SCOPED_TRACE(s.name + " row " + std::to_string(row) + ": " + what);
  int col = first;
  if (with_totals) {
    EXPECT_EQ(number_of(s.at(row, col++)), static_cast<double>(want.transactions));
    EXPECT_NEAR(number_of(s.at(row, col++)), want.amount, TOLERANCE);
    EXPECT_NEAR(number_of(s.at(row, col++)), want.tax, TOLERANCE);
    EXPECT_NEAR(number_of(s.at(row, col++)), want.deposited, TOLERANCE);
  }
  for (double q : want.slots) EXPECT_NEAR(number_of(s.at(row, col++)), q, TOLERANCE);
  if (!with_totals) {
    EXPECT_NEAR(number_of(s.at(row, col++)), want.deposited, TOLERANCE);
  }
  EXPECT_NEAR(number_of(s.at(row, col)), want.not_final, TOLERANCE);
}

// A section's place as a code: its leading number, then the rest.
std::pair<long, std::string> code_key(const std::string& section) {
  std::size_t i = 0;
  while (i < section.size() && std::isdigit(static_cast<unsigned char>(section[i]))) ++i;
  return {i ? std::stol(section.substr(0, i)) : -1, section.substr(i)};
}

struct Case {
  const char* name;
  form26as::gen::Statement (*statement)();
  std::vector<std::string> credit_parts;  // in the layout's order
  int fy;
  bool covers_everything;  // all four quarters and one outside, statuses F, U, P and O
};

class Views : public ::testing::TestWithParam<Case> {};

TEST_P(Views, EveryFigureIsTheSumOfThePartSheetsRows) {
  const Case& c = GetParam();
  Scratch scratch;
  const fs::path pdf = scratch.dir / "statement.pdf";
  const fs::path book_path = scratch.dir / "book.xlsx";
  form26as::gen::draw_statement(c.statement(), pdf.string());
  const std::string out = run(std::string(FORM26AS_BIN) + " '" + pdf.string() + "' -o '" +
                              book_path.string() + "' --json");
  const nlohmann::json json = nlohmann::json::parse(out)[0];
  ASSERT_TRUE(json.contains("status")) << out;
  const Workbook book = form26as::xlsx::read_xlsx(book_path.string());
  const std::vector<std::string> names = book.names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
            (std::vector<std::string>{"Consolidated", "By Section", "By Quarter"}));

  // Recomputed from the part sheets.
  std::vector<std::pair<std::string, std::string>> section_order;  // as the sheet must list them
  std::map<std::pair<std::string, std::string>, Sums> by_section;
  std::map<std::string, Sums> by_status;
  std::map<std::string, std::vector<Txn>> txns_of;
  std::set<int> slots_seen;
  bool numeric_section = false;
  for (const std::string& part : c.credit_parts) {
    bool has_section = false;
    txns_of[part] = transactions(book, part, c.fy, has_section);
    std::set<std::pair<long, std::string>> codes;
    std::map<std::pair<long, std::string>, std::string> section_of;
    for (const Txn& t : txns_of[part]) {
      add(by_status[t.status], t);
      slots_seen.insert(t.slot);
      if (!has_section) continue;
      add(by_section[{part, t.section}], t);
      section_of[code_key(t.section)] = t.section;
      numeric_section = numeric_section || t.section_is_number;
    }
    for (const auto& [key, section] : section_of) section_order.emplace_back(part, section);
  }

  // By Section: the rows in part, then code order, each the sums of its transactions.
  const Sheet& sections = book.sheet("By Section");
  const std::vector<int> section_rows = data_rows(sections, 4);
  ASSERT_EQ(section_rows.size(), section_order.size());
  for (std::size_t i = 0; i < section_rows.size(); ++i) {
    const int r = section_rows[i];
    EXPECT_EQ(text_of(sections.at(r, 1)), section_order[i].first);
    const Cell* section = sections.at(r, 2);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->kind, Kind::text) << "a section stays text, even one that reads as a number";
    EXPECT_EQ(section->text, section_order[i].second);
    expect_sums(sections, r, 3, by_section[section_order[i]], true, section->text);
  }

  // By Quarter: the credit parts' rows of the Consolidated sheet, each with the quarters of the
  // "# Txns" transactions listed under it on its part sheet.
  const Sheet& cons = book.sheet("Consolidated");
  const Sheet& quarters = book.sheet("By Quarter");
  const std::vector<int> quarter_rows = data_rows(quarters, 4);
  std::map<std::string, std::size_t> next_txn;
  std::size_t q = 0;
  for (int r = 3; r < cons.last_row() && text_of(cons.at(r, 1)) != "TOTAL"; ++r) {
    const std::string part = text_of(cons.at(r, 1));
    if (std::find(c.credit_parts.begin(), c.credit_parts.end(), part) == c.credit_parts.end())
      continue;
    ASSERT_LT(q, quarter_rows.size());
    const int row = quarter_rows[q++];
    EXPECT_EQ(text_of(quarters.at(row, 1)), part);
    EXPECT_EQ(text_of(quarters.at(row, 2)), text_of(cons.at(r, 3)));
    EXPECT_EQ(text_of(quarters.at(row, 3)), text_of(cons.at(r, 4)));
    Sums want;
    const auto count = static_cast<std::size_t>(number_of(cons.at(r, 9)));
    for (std::size_t k = 0; k < count; ++k) {
      const Txn& t = txns_of[part].at(next_txn[part]++);
      EXPECT_EQ(t.party, text_of(cons.at(r, 3)));
      add(want, t);
    }
    expect_sums(quarters, row, 4, want, false, text_of(cons.at(r, 3)));
  }
  EXPECT_EQ(q, quarter_rows.size());

  // The booking status, under the credit on the Index sheet and in the JSON.
  const Sheet& index = book.sheet("Index");
  int block = 0;
  for (int r = 1; r <= index.last_row() && !block; ++r)
    block = text_of(index.at(r, 1)) == "Booking Status" ? r : 0;
  ASSERT_GT(block, 0);
  EXPECT_EQ(text_of(index.at(block - 2, 2)).rfind("TOTAL TAX CREDIT", 0), 0u)
      << "the block sits under the credit";
  double all = 0;
  int r = block + 1;
  for (const auto& [letter, want] : by_status) {
    SCOPED_TRACE("status " + letter);
    EXPECT_EQ(text_of(index.at(r, 1)), letter);
    EXPECT_EQ(number_of(index.at(r, 5)), static_cast<double>(want.transactions));
    EXPECT_NEAR(number_of(index.at(r, 8)), want.deposited, TOLERANCE);
    ++r;
    ASSERT_TRUE(json["status"].contains(letter));
    EXPECT_EQ(json["status"][letter]["transactions"].get<std::int64_t>(), want.transactions);
    EXPECT_NEAR(json["status"][letter]["deposited"].get<double>(), want.deposited, TOLERANCE);
    all += want.deposited;
  }
  EXPECT_EQ(index.at(r, 1), nullptr) << "one row per status letter found";
  EXPECT_EQ(json["status"].size(), by_status.size());
  EXPECT_NEAR(all, json["credit"].get<double>(), TOLERANCE);

  if (c.covers_everything) {
    EXPECT_EQ(slots_seen, (std::set<int>{0, 1, 2, 3, 4}));
    for (const char* letter : {"F", "U", "P", "O"}) EXPECT_TRUE(by_status.count(letter)) << letter;
    EXPECT_TRUE(numeric_section);
    EXPECT_GE(by_section.size(), 4u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Generated, Views,
    ::testing::Values(
        Case{"reconcile", form26as::gen::reconcile_statement, {"I", "IV", "VI"}, 2024, true},
        Case{"basic", form26as::gen::basic_statement, {"I", "IV", "VI"}, 2024, false},
        Case{"lettered_2023", form26as::gen::lettered_2023, {"A", "A2", "B"}, 2021, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
