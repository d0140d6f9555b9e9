// The program reconciling the generated reconcile statement with books written by the test in
// every form: each result and status with its sums to the paisa, the same answer from every
// format and from shuffled books, the JSON equal to the two sheets, and bad books refused with
// nothing written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <tuple>

#include "program.h"
#include "recon_books.h"
#include "support/xlsx_reader.h"

namespace form26as {
namespace {

using cli_test::Folder;
using json = nlohmann::json;
using namespace recon_test;

struct Ran {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs form26as in dir with args (no terminal, standard input empty).
Ran run(const Folder& dir, const std::vector<std::string>& args) {
  std::string cmd = "cd '" + dir.path.string() + "' && '" + FORM26AS_BIN + "'";
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " </dev/null >stdout.txt 2>stderr.txt";
  Ran r;
  const int status = std::system(cmd.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = slurp(dir.path / "stdout.txt");
  r.err = slurp(dir.path / "stderr.txt");
  fs::remove(dir.path / "stdout.txt");
  fs::remove(dir.path / "stderr.txt");
  return r;
}

// The reconcile statement, drawn once per test program.
const fs::path& statement() {
  static const Folder folder;
  static const fs::path pdf = [] {
    const fs::path p = folder.path / "reconcile.pdf";
    gen::draw_statement(gen::reconcile_statement(), p.string());
    return p;
  }();
  return pdf;
}

// Reconciles the statement with the books file in dir (plus extra options); the JSON block.
json reconcile_with(const Folder& dir, const std::string& books,
                    std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"-q", "--json", "--books", books, "-o", "out.xlsx"};
  args.insert(args.end(), extra.begin(), extra.end());
  args.push_back(statement().string());
  const Ran r = run(dir, args);
  EXPECT_EQ(r.status, 0) << r.err;
  if (r.status != 0) return json::object();
  return json::parse(r.out).at(0).at("reconciliation");
}

json canonical(const Folder& dir) {
  write_file(dir.path / "books.csv", books_text(BOOK_ROWS, ','));
  return reconcile_with(dir, "books.csv");
}

// What every form of the books must agree on: the totals, the deductors' figures and statuses,
// and the lines by content (their sources and match numbers name rows, which differ by form).
json comparable(const json& r) {
  if (r.empty()) return r;  // the run failed (reported already); a missing key must not be read
  json out = {{"skipped", r["skipped_rows"]},
              {"statement", r["statement"]},
              {"books", r["books_side"]},
              {"results", r["results"]}};
  for (const json& d : r["deductors"]) {
    out["deductors"].push_back({d["tan"], d["statement"], d["books"], d["difference"], d["status"],
                                d["not_final"], d["candidates"]});
  }
  std::multiset<std::string> lines;
  for (const json& l : r["lines"])
    lines.insert(json{l["side"], l["tan"], l["date"], l["quarter"], l["tax"], l["result"]}.dump());
  out["lines"] = lines;
  return out;
}

TEST(ReconcileEndToEnd, EveryResultAndStatusWithItsSumsToThePaisa) {
  Folder dir;
  const json r = canonical(dir);
  ASSERT_FALSE(r.empty());
  EXPECT_EQ(r["books"], "books.csv");
  EXPECT_EQ(r["tolerance"].get<double>(), 1.0);
  EXPECT_EQ(r["skipped_rows"], 3);
  EXPECT_EQ(r["statement"], json::parse(R"({"lines": 34, "tax": 340370.0})"));
  EXPECT_EQ(r["books_side"], json::parse(R"({"lines": 32, "tax": 264830.5})"));
  const json results = json::parse(R"({
    "Matched": {"statement": {"lines": 21, "tax": 222775.0}, "books": {"lines": 21, "tax": 222775.5}},
    "Matched, other quarter": {"statement": {"lines": 1, "tax": 35625.0}, "books": {"lines": 1, "tax": 35625.0}},
    "Matched in total": {"statement": {"lines": 1, "tax": 580.0}, "books": {"lines": 2, "tax": 580.0}},
    "Differs": {"statement": {"lines": 1, "tax": 1245.0}, "books": {"lines": 1, "tax": 1200.0}},
    "Only in statement": {"statement": {"lines": 10, "tax": 80145.0}, "books": {"lines": 0, "tax": 0.0}},
    "Only in books": {"statement": {"lines": 0, "tax": 0.0}, "books": {"lines": 2, "tax": 3000.0}},
    "Reversed": {"statement": {"lines": 0, "tax": 0.0}, "books": {"lines": 2, "tax": 0.0}},
    "Ambiguous party": {"statement": {"lines": 0, "tax": 0.0}, "books": {"lines": 1, "tax": 1200.0}},
    "Party not found": {"statement": {"lines": 0, "tax": 0.0}, "books": {"lines": 1, "tax": 300.0}},
    "Unreadable": {"statement": {"lines": 0, "tax": 0.0}, "books": {"lines": 1, "tax": 150.0}}})");
  EXPECT_EQ(r["results"], results) << r["results"].dump(1);

  // TAN (or party) -> status, statement, books, difference, found by.
  using Row = std::tuple<std::string, double, double, double, std::string>;
  const std::map<std::string, Row> want = {
      {"BLRK04521E", {"Matched, other quarter", 152400, 152400.5, -0.5, "TAN"}},
      {"PNES10236B", {"Short in statement", 11360, 11860, -500, "TAN"}},
      {"MUMS10455K", {"Only in statement", 6745, 0, 6745, "-"}},
      {"MUMN07788K", {"Excess in statement", 5965, 5920, 45, "name"}},
      {"BPLT01234G", {"Short in statement", 24000, 25000, -1000, "TAN"}},
      {"ABHPM5521Q", {"Only in statement", 55000, 0, 55000, "-"}},
      {"AAVFV3390K", {"Matched", 66000, 66000, 0, "TAN"}},
      {"LKNG04567C", {"Only in statement", 18900, 0, 18900, "-"}},
      {"DELX12345Z", {"Only in books", 0, 2000, -2000, "TAN"}},
      {"Sahyadri Co-operative Bank Limited", {"Ambiguous party", 0, 1200, -1200, "-"}},
      {ZEPHYR, {"Party not found", 0, 300, -300, "-"}},
  };
  std::map<std::string, Row> got;
  for (const json& d : r["deductors"]) {
    const std::string key = d["tan"] != "" ? d["tan"] : d["party"];
    got[key] = {d["status"], d["statement"], d["books"], d["difference"], d["found_by"]};
    if (key == "Sahyadri Co-operative Bank Limited") {
      EXPECT_EQ(d["candidates"], json::parse(R"(["MUMS10455K", "PNES10236B"])"));
    }
    if (key == "BPLT01234G") {
      EXPECT_EQ(d["not_final"], 13500.0);  // three provisional lines
    }
  }
  EXPECT_EQ(got, want);

  // The lines a reader checks by hand: one each of the rarer kinds.
  int reversed = 0, unreadable = 0;
  for (const json& l : r["lines"]) {
    if (l["result"] == "Reversed") {
      ++reversed;
      EXPECT_TRUE(l["match"].is_number());
    }
    if (l["result"] == "Unreadable") {
      ++unreadable;
      EXPECT_TRUE(l["date"].is_null());
      EXPECT_EQ(l["source"], "books.csv row 11");  // two title rows, header, opening
    }
    if (l["side"] == "Statement" && l["tax"] == 1825.0) {
      EXPECT_EQ(l["quarter"], "Outside FY");  // dated before the year
    }
  }
  EXPECT_EQ(reversed, 2);
  EXPECT_EQ(unreadable, 1);
}

TEST(ReconcileEndToEnd, EveryFormOfTheBooksGivesTheSameReconciliation) {
  Folder dir;
  const json want = comparable(canonical(dir));
  const std::string csv = books_text(BOOK_ROWS, ',');
  write_file(dir.path / "semi.csv", books_text(BOOK_ROWS, ';'));
  write_file(dir.path / "ansi.csv", windows_1252(csv));
  write_file(dir.path / "unicode.txt", utf16le(books_text(BOOK_ROWS, '\t')));
  for (const std::string name : {"semi.csv", "ansi.csv", "unicode.txt"})
    EXPECT_EQ(comparable(reconcile_with(dir, name)), want) << name;

  // A Tally ledger has no TAN column: the map ties the parties the TAN column named; the found
  // by column then says "map", which is all that differs.
  write_file(dir.path / "map.csv", MAP_CSV);
  write_tally_xlsx(dir.path / "tally.xlsx", BOOK_ROWS);
  const json tally = reconcile_with(dir, "tally.xlsx", {"--books-map", "map.csv"});
  EXPECT_EQ(comparable(tally), want);
  for (const json& d : tally["deductors"])
    if (d["tan"] == "BLRK04521E") {
      EXPECT_EQ(d["found_by"], "map");
    }

  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
  ASSERT_TRUE(to_xls(dir.path / "tally.xlsx", dir.path));
  EXPECT_EQ(comparable(reconcile_with(dir, "tally.xls", {"--books-map", "map.csv"})), want);
}

TEST(ReconcileEndToEnd, ShuffledBooksChangeNothing) {
  Folder dir;
  const json want = canonical(dir);
  std::vector<BookRow> rows = BOOK_ROWS;
  for (unsigned seed : {1u, 2u, 3u}) {
    std::shuffle(rows.begin(), rows.end(), std::mt19937(seed));
    write_file(dir.path / "shuffled.csv", books_text(rows, ','));
    const json got = reconcile_with(dir, "shuffled.csv");
    // Everything but the rows the lines came from is the same.
    EXPECT_EQ(comparable(got), comparable(want)) << "seed " << seed;
    EXPECT_EQ(got["deductors"], want["deductors"]) << "seed " << seed;
  }
}

// A sheet's cell as the JSON value it shows: number, text, or null for blank.
json shown(const xlsx::Sheet& s, int row, int col) {
  const xlsx::Cell* c = s.at(row, col);
  if (c == nullptr || c->kind == xlsx::Kind::blank) return nullptr;
  if (c->kind == xlsx::Kind::number) return c->number;
  return c->text;
}

TEST(ReconcileEndToEnd, TheSheetsHoldWhatTheJsonSays) {
  Folder dir;
  const json r = canonical(dir);
  const xlsx::Workbook book = xlsx::read_xlsx((dir.path / "out.xlsx").string());
  const std::vector<std::string> names = book.names();
  const auto quarter = std::find(names.begin(), names.end(), "By Quarter");
  ASSERT_NE(quarter, names.end());
  EXPECT_EQ(std::vector<std::string>(quarter + 1, names.end()),
            (std::vector<std::string>{"Reconciliation", "Reconciliation Lines"}));

  const xlsx::Sheet& deductors = book.sheet("Reconciliation");
  ASSERT_EQ(deductors.at(4 + r["deductors"].size() - 1, 1)->text, "TOTAL");  // 2 header rows
  for (std::size_t i = 0; i < r["deductors"].size(); ++i) {
    const json& d = r["deductors"][i];
    const int row = static_cast<int>(i) + 3;
    const json want = {d["tan"] == "" ? json(nullptr) : d["tan"],
                       d["deductor"] == "" ? json(nullptr) : d["deductor"],
                       d["party"] == "" ? json(nullptr) : d["party"],
                       d["found_by"],
                       d["statement"],
                       d["books"],
                       d["difference"]};
    for (int c = 1; c <= 7; ++c)
      EXPECT_EQ(shown(deductors, row, c), want[c - 1]) << "Reconciliation row " << row;
    EXPECT_EQ(shown(deductors, row, 13), d["not_final"]);
    EXPECT_EQ(shown(deductors, row, 14), d["status"]);
  }
  const xlsx::Sheet& lines = book.sheet("Reconciliation Lines");
  for (std::size_t i = 0; i < r["lines"].size(); ++i) {
    const json& l = r["lines"][i];
    const int row = static_cast<int>(i) + 3;
    EXPECT_EQ(shown(lines, row, 1), l["side"]);
    EXPECT_EQ(shown(lines, row, 2), l["tan"] == "" ? json(nullptr) : l["tan"]);
    EXPECT_EQ(shown(lines, row, 4), l["date"]) << "row " << row;
    EXPECT_EQ(shown(lines, row, 5), l["quarter"]);
    EXPECT_EQ(shown(lines, row, 8), l["tax"]);
    EXPECT_EQ(shown(lines, row, 10), l["result"]);
    EXPECT_EQ(shown(lines, row, 11), l["match"]);
    EXPECT_EQ(shown(lines, row, 12), l["source"]);
  }
}

// LibreOffice, recalculating on load, computes every TOTAL of the two sheets to what is stored.
TEST(ReconcileEndToEnd, LibreOfficeRecalculatesEveryTotalToItsStoredValue) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) GTEST_SKIP() << "no soffice";
  Folder dir;
  canonical(dir);
  const fs::path profile = dir.path / "lo-profile" / "user";
  fs::create_directories(profile);
  std::ofstream(profile / "registrymodifications.xcu") << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
  fs::create_directories(dir.path / "again");
  const std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" +
                          (dir.path / "lo-profile").string() +
                          " --headless --norestore --convert-to xlsx --outdir '" +
                          (dir.path / "again").string() + "' '" + (dir.path / "out.xlsx").string() +
                          "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const xlsx::Workbook ours = xlsx::read_xlsx((dir.path / "out.xlsx").string());
  const xlsx::Workbook theirs = xlsx::read_xlsx((dir.path / "again" / "out.xlsx").string());
  for (const std::string name : {"Reconciliation", "Reconciliation Lines"}) {
    int totals = 0;
    for (const auto& [at, cell] : ours.sheet(name).cells) {
      if (cell.formula.empty()) continue;
      ++totals;
      const xlsx::Cell* again = theirs.sheet(name).at(at.first, at.second);
      ASSERT_NE(again, nullptr) << name;
      EXPECT_NEAR(again->number, cell.number, 1e-6) << name << " " << cell.formula;
    }
    EXPECT_EQ(totals, name == "Reconciliation" ? 9 : 2) << name;  // every amount column
  }
}

// Books that cannot be used stop the run before anything is saved: exit 1, one line naming the
// file and what to do, the existing workbook untouched and nothing new beside it. Mistakes
// in the options are usage errors (exit 2), found before any file is opened.
TEST(ReconcileEndToEnd, BadBooksAndBooksOptionsWriteNothing) {
  struct Case {
    std::vector<std::string> args;  // before the statement
    int status;
    std::vector<std::string> said;  // in standard error
  };
  const std::vector<Case> cases = {
      {{"--books", "missing.csv"}, 1, {"BooksFileError: missing.csv", "does not exist"}},
      {{"--books", "empty.csv"}, 1, {"BooksFileError: empty.csv is empty"}},
      {{"--books", "nohead.csv"},
       1,
       {"BooksFileError: nohead.csv has no header row", "\"Voucher\", \"Narration\", \"Value\"",
        "--books-columns"}},
      {{"--books", "corrupt.xlsx"}, 1, {"BooksFileError: corrupt.xlsx is a damaged XLSX"}},
      {{"--books", "binary.csv"}, 1, {"BooksFileError: binary.csv is not a CSV, XLSX or XLS"}},
      {{"--books", "books.csv", "--books-map", "nomap.csv"}, 1, {"nomap.csv"}},
      {{"--books", "books.csv", "--books-columns", "tds"}, 2, {"--books-columns"}},
      {{"--books", "books.csv", "--tolerance", "1.005"}, 2, {"--tolerance"}},
      {{"--books", "books.csv", "--tolerance", "-1"}, 2, {"--tolerance"}},
      {{"--tolerance", "2"}, 2, {"--tolerance goes only with --books"}},
      {{"--books-map", "map.csv"}, 2, {"--books-map goes only with --books"}},
      {{"--books", "books.csv", statement().string()}, 2, {"exactly one statement"}},
  };
  Folder dir;
  write_file(dir.path / "books.csv", books_text(BOOK_ROWS, ','));
  write_file(dir.path / "empty.csv", "");
  write_file(dir.path / "nohead.csv", "Voucher,Narration,Value\n1,Sale,100\n");
  write_file(dir.path / "corrupt.xlsx", std::string("PK\x03\x04\x14\0\0\0garbage", 16));
  std::string binary;
  for (int i = 0; i < 512; ++i) binary += static_cast<char>((i * 37) % 256);
  write_file(dir.path / "binary.csv", binary);
  const std::string old = "the workbook of an earlier run";
  write_file(dir.path / "out.xlsx", old);
  const std::set<std::string> before = dir.names();
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-q", "-o", "out.xlsx"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(statement().string());
    const Ran r = run(dir, args);
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(r.status, c.status) << what << ": " << r.err;
    for (const std::string& said : c.said)
      EXPECT_NE(r.err.find(said), std::string::npos) << what << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.status == 1 ? 1 : 2) << r.err;
    EXPECT_TRUE(r.out.empty()) << what;
    EXPECT_EQ(slurp(dir.path / "out.xlsx"), old) << what;
    EXPECT_EQ(dir.names(), before) << what;
  }
}

// The books are read once the statement's pages are, yet a books failure still goes first: a
// statement that fails, fast or late, never hides it, and a good one does not get past it.
TEST(ReconcileEndToEnd, BooksFailureGoesBeforeTheStatementsOwn) {
  Folder dir;
  write_file(dir.path / "notes.pdf", "not a PDF at all\n");
  write_file(dir.path / "empty.csv", "");
  const std::string old = "the workbook of an earlier run";
  write_file(dir.path / "out.xlsx", old);
  const std::vector<std::vector<std::string>> cases = {
      {"--books", "missing.csv", "notes.pdf"},
      {"--books", "empty.csv", "notes.pdf"},
      {"--books", "missing.csv", "absent.pdf"},
      {"--books", "missing.csv", statement().string()},
  };
  for (const std::vector<std::string>& c : cases) {
    std::vector<std::string> args = {"-q", "-o", "out.xlsx"};
    args.insert(args.end(), c.begin(), c.end());
    const Ran r = run(dir, args);
    EXPECT_EQ(r.status, 1) << c[1] << " " << c[2] << ": " << r.err;
    // One line, the books' failure: "notes.pdf: BooksFileError: missing.csv does not exist…".
    EXPECT_NE(r.err.find("BooksFileError: " + c[1]), std::string::npos) << c[2] << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(slurp(dir.path / "out.xlsx"), old) << c[2];
  }
}

}  // namespace
}  // namespace form26as
