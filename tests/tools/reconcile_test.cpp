// The reconcile preset as make-statement writes it: every section, quarter and booking status of
// the credit parts really drawn, --expected agreeing with the library, and the converter reading
// the statement with every check passing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>

#include "expected_json.h"
#include "pdf_probe.h"
#include "statement_gen/statement_gen.h"

using namespace form26as::gen;
using nlohmann::json;

namespace {

struct Output {
  int status = -1;
  std::string out;
};

// Runs a shell command; its standard output and exit status.
Output run(const std::string& cmd) {
  Output o;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) o.out.append(buf, n);
  const int status = pclose(p);
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// The preset written by make-statement with its --expected JSON, under names of the test's own
// (ctest may run the tests side by side).
struct Written {
  std::string pdf, expected;
  int status = -1;
};

Written write_preset(const std::string& stem) {
  Written w{temp_pdf(stem + ".pdf"), temp_pdf(stem + ".json")};
  w.status = run(std::string(MAKE_STATEMENT_BIN) + " --preset reconcile -o '" + w.pdf +
                 "' --expected '" + w.expected + "' 2>/dev/null")
                 .status;
  return w;
}

const PartSection& part_of(const Statement& s, const std::string& numeral) {
  for (const Section& sec : s.sections)
    if (sec.kind == Section::part_kind && sec.part.numeral == numeral) return sec.part;
  throw std::runtime_error("no part " + numeral);
}

// Where FY 2024-25 puts a dd-Mon-yyyy date: "Q1" (Apr-Jun) .. "Q4" (Jan-Mar), or "outside".
std::string quarter(const std::string& date) {
  static const std::string MONTHS = "JanFebMarAprMayJunJulAugSepOctNovDec";
  const std::size_t at = MONTHS.find(date.substr(3, 3));
  if (date.size() != 11 || at == std::string::npos || at % 3 != 0) return "unreadable";
  const int month = static_cast<int>(at / 3);  // 0: January
  const int year = std::stoi(date.substr(7));
  const int fy_start = month >= 3 ? year : year - 1;
  if (fy_start != 2024) return "outside";
  return "Q" + std::to_string((month + 9) % 12 / 3 + 1);
}

// MuPDF's text lines grouped into table rows: the lines of a page sharing a top, left to right.
std::vector<std::vector<std::string>> drawn_rows(const std::string& pdf, int pages) {
  std::vector<std::vector<std::string>> rows;
  for (int page = 1; page <= pages; ++page) {
    std::map<long, std::vector<ProbeLine>> by_top;
    for (const ProbeLine& l : probe_lines(pdf, page)) by_top[std::lround(l.top * 10)].push_back(l);
    for (auto& [top, lines] : by_top) {
      std::sort(lines.begin(), lines.end(),
                [](const ProbeLine& a, const ProbeLine& b) { return a.left < b.left; });
      std::vector<std::string> row;
      for (const ProbeLine& l : lines) row.push_back(clean_text(l.text));
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

// A transaction row's columns (0-based) in the credit parts.
struct Columns {
  std::size_t section, date, status, deposited;
};
const std::map<std::string, Columns> CREDIT_PARTS = {
    {"I", {1, 2, 3, 8}}, {"IV", {2, 3, 4, 7}}, {"VI", {1, 2, 3, 8}}};

}  // namespace

// Every transaction of Parts I, IV and VI is drawn as one row of exactly its cells, and together
// they hold what the views are tested on: every section, booking status and quarter, the
// quarter-end days, a date before the year and a reversal. Part I runs over the first page break.
TEST(ReconcilePreset, CreditPartsDrawEverySectionQuarterAndStatus) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  const Written written = write_preset("reconcile-drawn");
  ASSERT_EQ(written.status, 0);
  const Statement s = reconcile_statement();
  const int pages = page_count(written.pdf);
  const auto rows = drawn_rows(written.pdf, pages);

  std::map<std::string, std::set<std::string>> sections, statuses, quarters;
  std::set<std::string> dates, deposited;
  for (const auto& [numeral, col] : CREDIT_PARTS) {
    for (const Party& party : part_of(s, numeral).parties) {
      for (const Row& t : party.txns) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), t), rows.end())
            << "Part " << numeral << " " << party.cells[1] << ": " << t[col.date] << " "
            << t[col.deposited];
        sections[numeral].insert(t[col.section]);
        statuses[numeral].insert(t[col.status]);
        quarters[numeral].insert(quarter(t[col.date]));
        dates.insert(t[col.date]);
        if (numeral == "I") deposited.insert(t[col.deposited]);
      }
    }
  }
  EXPECT_EQ(sections["I"], (std::set<std::string>{"192", "194A", "194C", "194H", "194J"}));
  EXPECT_EQ(sections["IV"], (std::set<std::string>{"194IA"}));
  EXPECT_EQ(sections["VI"], (std::set<std::string>{"206CL", "206CQ"}));
  EXPECT_EQ(statuses["I"], (std::set<std::string>{"F", "U", "P", "O"}));
  EXPECT_EQ(statuses["IV"], (std::set<std::string>{"F", "U"}));
  EXPECT_EQ(statuses["VI"], (std::set<std::string>{"F", "U"}));
  EXPECT_EQ(quarters["I"], (std::set<std::string>{"Q1", "Q2", "Q3", "Q4", "outside"}));
  EXPECT_GE(quarters["IV"].size(), 2u);
  EXPECT_EQ(quarters["VI"].size(), 2u);
  EXPECT_FALSE(quarters["IV"].count("outside") || quarters["VI"].count("outside"));
  for (const char* edge : {"28-Mar-2024", "30-Jun-2024", "01-Jul-2024", "31-Mar-2025"})
    EXPECT_TRUE(dates.count(edge)) << edge;
  EXPECT_TRUE(deposited.count("-500.00"));

  // Two deductors of one name, told apart by their TANs.
  std::map<std::string, std::set<std::string>> tans_of;
  for (const Party& party : part_of(s, "I").parties) tans_of[party.cells[1]].insert(party.cells[2]);
  bool shared = false;
  for (const auto& [name, tans] : tans_of) shared = shared || tans.size() > 1;
  EXPECT_TRUE(shared);

  // Part I's grid on pages 1 and 2; the statement on 2 to 4 pages.
  const DrawResult r = draw_statement(s, "");
  std::set<int> part_one_pages;
  for (const Placement& p : r.placements)
    if (p.kind == Placement::table && p.numeral == "I") part_one_pages.insert(p.page);
  EXPECT_EQ(part_one_pages, (std::set<int>{0, 1}));
  EXPECT_EQ(r.expected.pages, pages);
  EXPECT_GE(pages, 2);
  EXPECT_LE(pages, 4);
}

// --expected writes what the library measures for the preset, header details included.
TEST(ReconcilePreset, ExpectedJsonAgreesWithTheLibrary) {
  const Written written = write_preset("reconcile-expected");
  ASSERT_EQ(written.status, 0);
  std::ifstream in(written.expected);
  const json got = json::parse(in);
  const Expected want = expected_rows(reconcile_statement());
  EXPECT_EQ(got.at("layout"), "numbered");
  EXPECT_EQ(got.at("pages").get<int>(), page_count(written.pdf));
  EXPECT_EQ(got.at("meta").at("Financial Year"), "2024-25");
  EXPECT_EQ(got.at("meta").at("Assessment Year"), "2025-26");
  std::set<std::string> parts;
  for (const auto& [part, read] : part_rows_of(got)) {
    parts.insert(part);
    ASSERT_TRUE(want.part_rows.count(part)) << part;
    EXPECT_EQ(read, want.part_rows.at(part)) << part;
  }
  EXPECT_EQ(parts,
            (std::set<std::string>{"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"}));
}

// The converter reads the statement as drawn: every check passes (party totals, gross totals,
// serial numbers), each part with records has its parties and rows, and the credit is I + IV + VI.
TEST(ReconcilePreset, ConvertsWithEveryCheckPassing) {
  const Written written = write_preset("reconcile-converted");
  ASSERT_EQ(written.status, 0);
  const std::string book = temp_pdf("reconcile-converted.xlsx"),
                    err = temp_pdf("reconcile-converted.err");
  std::filesystem::remove(book);
  const Output o = run(std::string(FORM26AS_BIN) + " '" + written.pdf + "' --json -o '" + book +
                       "' 2>'" + err + "'");
  ASSERT_EQ(o.status, 0) << o.out;
  std::ifstream err_in(err);
  const std::string stderr_text{std::istreambuf_iterator<char>(err_in),
                                std::istreambuf_iterator<char>()};
  EXPECT_EQ(stderr_text, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(book));

  const json got = json::parse(o.out).at(0);
  EXPECT_EQ(got.at("layout"), "numbered");
  EXPECT_EQ(got.at("checks").at("failed"), json::array());
  EXPECT_GT(got.at("checks").at("passed").get<int>(), 0);

  // Parties, transactions and deposited sums as the statement holds them.
  const Statement s = reconcile_statement();
  struct Want {
    std::size_t parties = 0, rows = 0;
    long long deposited = 0;  // paise
  };
  std::map<std::string, Want> want;
  for (const char* numeral : {"I", "IV", "VI", "VIII"}) {
    const PartSection& p = part_of(s, numeral);
    Want& w = want[numeral];
    const std::size_t deposited_cell =
        numeral == std::string("I") || numeral == std::string("VI") ? 5 : 6;
    for (const Party& party : p.parties) {
      ++w.parties;
      w.rows += party.txns.size();
      w.deposited += paise(party.cells[deposited_cell]);
    }
  }
  const json& summary = got.at("summary");
  std::vector<std::string> listed;
  for (const json& row : summary) {
    const std::string part = row.at("part");
    listed.push_back(part);
    if (part == "X") {
      std::size_t rows = 0;
      for (const Party& year : part_of(s, "X").parties) rows += 1 + year.txns.size();
      EXPECT_EQ(row.at("rows").get<std::size_t>(), rows);
      continue;
    }
    ASSERT_TRUE(want.count(part)) << row.dump();
    EXPECT_EQ(row.at("parties").get<std::size_t>(), want[part].parties) << row.dump();
    EXPECT_EQ(row.at("rows").get<std::size_t>(), want[part].rows) << row.dump();
    EXPECT_EQ(std::llround(row.at("total").get<double>() * 100), want[part].deposited)
        << row.dump();
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"I", "IV", "VI", "VIII", "X"}));
  EXPECT_EQ(std::llround(got.at("credit").get<double>() * 100),
            want["I"].deposited + want["IV"].deposited + want["VI"].deposited);
}
