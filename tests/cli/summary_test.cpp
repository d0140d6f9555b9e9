// The batch's summary workbook, from the real program: every cell of both sheets against the
// JSON of the same run and the statements' own workbooks, its TOTAL row as LibreOffice
// recalculates it, its links, and the summary paths refused before any conversion.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "program.h"
#include "support/xlsx_reader.h"

namespace form26as::cli_test {
namespace {

using json = nlohmann::json;

const std::vector<std::string> HEADERS = {
    "Statement", "Name of Assessee", "PAN",      "Financial Year", "Assessment Year", "Layout",
    "Credit",    "Not Final",        "Defaults", "Checks Failed",  "Result",          "Workbook"};

// Raises the printed deposited total of the first party of the part by 100, so that the
// statement fails its own check.
void misprint_first_total(gen::Statement& s, const std::string& numeral) {
  for (gen::Section& section : s.sections) {
    if (section.kind != gen::Section::part_kind || section.part.numeral != numeral) continue;
    std::string& total = section.part.parties.front().cells.back();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::stod(total) + 100.0);
    total = buf;
    return;
  }
  throw std::runtime_error("no part " + numeral);
}

// The batch, in the order given on the command line (not the summary's order).
struct Batch {
  Folder folder;
  std::vector<std::string> names = {"older.pdf",      "notes.pdf",  "wrong.pdf",
                                    "older_2021.pdf", "locked.pdf", "basic.pdf"};
  Batch() {
    const fs::path& d = folder.path;
    gen::draw_statement(gen::basic_statement(), (d / "basic.pdf").string());
    gen::encrypt_pdf((d / "basic.pdf").string(), (d / "locked.pdf").string(), PASSWORD);
    gen::Statement wrong = gen::basic_statement();
    wrong.name = "ZOYA WRONG TOTALS";
    wrong.pan = "ZZZPZ9999Z";
    misprint_first_total(wrong, "I");
    gen::draw_statement(wrong, (d / "wrong.pdf").string());
    gen::draw_statement(gen::lettered_2023(), (d / "older.pdf").string());
    // The year before, for the same assessee.
    gen::Statement before = gen::lettered_2021_short();
    before.name = gen::lettered_2023().name;
    before.pan = gen::lettered_2023().pan;
    gen::draw_statement(before, (d / "older_2021.pdf").string());
    std::ofstream(d / "notes.pdf") << "a note, not a statement\n";
  }
};

const Batch& batch() {
  static const Batch b;
  return b;
}

struct BatchRun {
  Folder folder;
  Ran ran;
  std::string out;  // standard output
};

// Runs form26as with args and then the batch's file names, in a fresh folder holding copies of
// the batch.
void run_batch(BatchRun& run, std::vector<std::string> args) {
  for (const std::string& name : batch().names) {
    fs::copy_file(batch().folder.path / name, run.folder.path / name);
    args.push_back(name);
  }
  const fs::path out = run.folder.path / "stdout.txt";
  run.ran = run_form26as(args, run.folder.path, 120, out);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  run.out = text.str();
}

// The text of a cell, "" for none.
std::string text_at(const xlsx::Sheet& sheet, int row, int col) {
  const xlsx::Cell* cell = sheet.at(row, col);
  return cell && cell->kind == xlsx::Kind::text ? cell->text : std::string();
}

// Whether a cell is empty: missing, or blank.
bool blank_at(const xlsx::Sheet& sheet, int row, int col) {
  const xlsx::Cell* cell = sheet.at(row, col);
  return !cell || cell->kind == xlsx::Kind::blank;
}

// The figures of a JSON result worked out again from its own keys.
struct Figures {
  double not_final = 0, defaults = 0;
  std::size_t checks_failed = 0;
  bool attention = false;
};

Figures figures_of(const json& r) {
  Figures f;
  if (r.contains("error")) {
    f.attention = true;
    return f;
  }
  for (const auto& [letter, s] : r["status"].items())
    if (letter != "F") f.not_final += s["deposited"].get<double>();
  for (const json& row : r["summary"])
    if (row["nature"] == "Default payable" && row["total"].is_number())
      f.defaults += row["total"].get<double>();
  f.checks_failed = r["checks"]["failed"].size() + r["checks"].value("not_listed", 0u);
  f.attention = f.checks_failed > 0 || f.not_final != 0 || f.defaults != 0;
  return f;
}

// A percent-encoded path decoded.
std::string decoded(const std::string& url) {
  std::string out;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      out.push_back(static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(url[i]);
    }
  }
  return out;
}

// Checks one data row of a summary sheet against the statement's JSON result and its workbook.
void expect_row(const xlsx::Sheet& sheet, int row, const json& r, const fs::path& folder) {
  const std::string input = r["input"];
  SCOPED_TRACE(sheet.name + " row " + std::to_string(row) + ": " + input);
  EXPECT_EQ(text_at(sheet, row, 1), input);
  const Figures f = figures_of(r);
  if (r.contains("error")) {
    for (int col = 2; col <= 10; ++col) EXPECT_TRUE(blank_at(sheet, row, col)) << col;
    EXPECT_EQ(text_at(sheet, row, 11), r["error"].get<std::string>());
    EXPECT_TRUE(blank_at(sheet, row, 12));
    EXPECT_FALSE(sheet.links.count({row, 12}));
    return;
  }
  const json& meta = r["meta"];
  EXPECT_EQ(text_at(sheet, row, 2), meta["Name of Assessee"].get<std::string>());
  EXPECT_EQ(text_at(sheet, row, 3), meta["PAN"].get<std::string>());
  EXPECT_EQ(text_at(sheet, row, 4), meta["Financial Year"].get<std::string>());
  EXPECT_EQ(text_at(sheet, row, 5), meta["Assessment Year"].get<std::string>());
  EXPECT_EQ(text_at(sheet, row, 6), r["layout"].get<std::string>());
  const double figures[] = {r["credit"].get<double>(), f.not_final, f.defaults,
                            static_cast<double>(f.checks_failed)};
  for (int k = 0; k < 4; ++k) {
    const xlsx::Cell* cell = sheet.at(row, 7 + k);
    ASSERT_TRUE(cell && cell->kind == xlsx::Kind::number) << HEADERS[6 + k];
    EXPECT_NEAR(cell->number, figures[k], 1e-9 * (1 + std::abs(figures[k]))) << HEADERS[6 + k];
  }
  EXPECT_EQ(sheet.at(row, 7)->number, r["credit"].get<double>());  // the same double, unrounded
  EXPECT_EQ(text_at(sheet, row, 11), "Converted");
  // The link: the workbook as the JSON names it, relative to the summary's folder, and there.
  EXPECT_EQ(text_at(sheet, row, 12), r["output"].get<std::string>());
  ASSERT_TRUE(sheet.links.count({row, 12}));
  const fs::path target = folder / decoded(sheet.links.at({row, 12}));
  ASSERT_TRUE(fs::is_regular_file(target)) << target;
  const xlsx::Cell* link = sheet.at(row, 12);
  EXPECT_TRUE(link->style.font.underline);
  // The linked workbook is this statement's: its Index sheet names the same assessee and PAN.
  const xlsx::Workbook book = xlsx::read_xlsx(target.string());
  std::set<std::string> texts;
  for (const auto& [pos, cell] : book.sheet("Index").cells) texts.insert(cell.text);
  EXPECT_TRUE(texts.count(meta["Name of Assessee"].get<std::string>()));
  EXPECT_TRUE(texts.count(meta["PAN"].get<std::string>()));
}

// Checks a summary sheet's table: title, headers, the rows of `results` in that order, and the
// TOTAL row of Credit, Not Final and Defaults; frozen, filtered and printed as every table.
void expect_table(const xlsx::Sheet& sheet, const std::vector<const json*>& results,
                  const fs::path& folder) {
  SCOPED_TRACE(sheet.name);
  for (std::size_t c = 0; c < HEADERS.size(); ++c)
    EXPECT_EQ(text_at(sheet, 2, static_cast<int>(c) + 1), HEADERS[c]);
  const int first = 3, last = 2 + static_cast<int>(results.size());
  for (int row = first; row <= last; ++row)
    expect_row(sheet, row, *results[static_cast<std::size_t>(row - first)], folder);
  EXPECT_EQ(sheet.frozen, "A3");
  EXPECT_EQ(sheet.autofilter, "A2:L" + std::to_string(last));
  EXPECT_EQ(sheet.page.paper_size, 9);
  EXPECT_EQ(sheet.page.fit_to_width, 1);
  EXPECT_EQ(sheet.page.fit_to_height, 0);
  EXPECT_EQ(sheet.page.print_titles, sheet.name + "!$1:$2");
  if (results.empty()) return;
  const int total = last + 1;
  EXPECT_EQ(text_at(sheet, total, 1), "TOTAL");
  for (int col = 7; col <= 9; ++col) {
    const std::string letter(1, static_cast<char>('A' + col - 1));
    const xlsx::Cell* cell = sheet.at(total, col);
    ASSERT_NE(cell, nullptr) << letter;
    EXPECT_EQ(cell->formula, "=SUM(" + letter + "3:" + letter + std::to_string(last) + ")");
    double sum = 0;
    for (int row = first; row <= last; ++row)
      if (const xlsx::Cell* c = sheet.at(row, col)) sum += c->number;
    EXPECT_EQ(cell->number, sum) << letter;
  }
  EXPECT_EQ(sheet.last_row(), total);
}

// LibreOffice with a profile that recalculates every formula on load, converting `in` into
// out_dir; false when it failed.
bool recalculate(const fs::path& profile, const fs::path& in, const fs::path& out_dir) {
  fs::create_directories(profile / "user");
  std::ofstream(profile / "user" / "registrymodifications.xcu")
      << R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
)";
  const std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" +
                          profile.string() +
                          " --headless --norestore --nolockcheck --convert-to xlsx --outdir '" +
                          out_dir.string() + "' '" + in.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// A copy of the workbook at `in` whose stored result of the first SUM formula of its first sheet
// is 999: only a real recalculation gives the right one back.
void spoil_first_total(const fs::path& in, const fs::path& out) {
  fs::copy_file(in, out);
  int err = 0;
  zip_t* zip = zip_open(out.c_str(), 0, &err);
  ASSERT_NE(zip, nullptr);
  const char* name = "xl/worksheets/sheet1.xml";
  zip_stat_t st;
  ASSERT_EQ(zip_stat(zip, name, 0, &st), 0);
  std::string xml(st.size, '\0');
  zip_file_t* f = zip_fopen(zip, name, 0);
  ASSERT_EQ(zip_fread(f, xml.data(), st.size), static_cast<zip_int64_t>(st.size));
  zip_fclose(f);
  static std::string spoiled;
  spoiled = std::regex_replace(xml, std::regex("(<f>SUM\\([^<]*</f><v>)[^<]*"), "$01999",
                               std::regex_constants::format_first_only);
  ASSERT_NE(spoiled, xml);
  zip_source_t* src = zip_source_buffer(zip, spoiled.data(), spoiled.size(), 0);
  ASSERT_GE(zip_file_add(zip, name, src, ZIP_FL_OVERWRITE), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

}  // namespace

// Both layouts, a statement that does not add up, one locked without its password, a file that is
// no PDF and two years of one assessee, converted with --summary and --json.
TEST(Summary, EveryCellMatchesTheJsonAndTheStatementsOwnWorkbooks) {
  BatchRun run;
  fs::create_directories(run.folder.path / "books");
  run_batch(run, {"-j", "2", "--json", "--out-dir", "books", "--summary", "summary.xlsx"});
  ASSERT_EQ(run.ran.status, 1) << run.ran.err;
  const json results = json::parse(run.out);
  ASSERT_EQ(results.size(), batch().names.size());
  std::map<std::string, const json*> by_input;
  for (const json& r : results) by_input[r["input"]] = &r;

  // Failed ones first (nothing is known of them), then by name, PAN and assessment year: the
  // assessee's two years together, the older first.
  const std::vector<std::string> order = {"notes.pdf",      "locked.pdf", "basic.pdf",
                                          "older_2021.pdf", "older.pdf",  "wrong.pdf"};
  std::vector<const json*> all, attention;
  for (const std::string& name : order) {
    all.push_back(by_input.at(name));
    if (figures_of(*by_input.at(name)).attention) attention.push_back(by_input.at(name));
  }
  // The batch holds a statement with nothing to do, so the two sheets differ.
  ASSERT_LT(attention.size(), all.size());
  EXPECT_EQ(by_input.at("locked.pdf")->at("error").get<std::string>().rfind("PasswordRequired", 0),
            0u);
  EXPECT_EQ(figures_of(*by_input.at("wrong.pdf")).checks_failed, 1u);

  const fs::path summary = run.folder.path / "summary.xlsx";
  const xlsx::Workbook book = xlsx::read_xlsx(summary.string());
  ASSERT_EQ(book.names(), (std::vector<std::string>{"Statements", "Attention"}));
  expect_table(book.sheet("Statements"), all, run.folder.path);
  expect_table(book.sheet("Attention"), attention, run.folder.path);
  // Made no more readable than the statements.
  EXPECT_EQ(fs::status(summary).permissions() & fs::perms::others_write, fs::perms::none);

  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice is not installed";
  const fs::path spoiled = run.folder.path / "spoiled.xlsx", out = run.folder.path / "lo";
  spoil_first_total(summary, spoiled);
  fs::create_directories(out);
  ASSERT_TRUE(recalculate(run.folder.path / "profile", summary, out));
  ASSERT_TRUE(recalculate(run.folder.path / "profile", spoiled, out));
  const xlsx::Workbook theirs = xlsx::read_xlsx((out / "summary.xlsx").string());
  const xlsx::Workbook control = xlsx::read_xlsx((out / "spoiled.xlsx").string());
  const int total = 3 + static_cast<int>(all.size());
  EXPECT_EQ(control.sheet("Statements").at(total, 7)->number,
            book.sheet("Statements").at(total, 7)->number)
      << "LibreOffice kept a stored result: it did not recalculate";
  int compared = 0;
  for (const xlsx::Sheet& ours : book.sheets) {
    for (const auto& [pos, cell] : ours.cells) {
      if (cell.formula.empty()) continue;
      const xlsx::Cell* lo = theirs.sheet(ours.name).at(pos.first, pos.second);
      ASSERT_NE(lo, nullptr);
      EXPECT_NEAR(lo->number, cell.number, 1e-9 * (1 + std::abs(cell.number)))
          << ours.name << " " << pos.first << "," << pos.second;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 6);  // three sums on each sheet
}

// Without --json the batch ends with a line of its counts, naming the summary; one statement
// alone gets its summary too.
TEST(Summary, TheClosingLineCountsTheBatch) {
  BatchRun run;
  run_batch(run, {"-j", "2", "--summary", "all.xlsx"});
  ASSERT_EQ(run.ran.status, 1) << run.ran.err;
  ASSERT_FALSE(run.out.empty());
  const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
  EXPECT_EQ(last, "6 statements: 4 converted, 2 failed, 5 need attention; summary in all.xlsx\n");

  BatchRun one;
  fs::copy_file(batch().folder.path / "older_2021.pdf", one.folder.path / "s.pdf");
  const fs::path out = one.folder.path / "out.txt";
  const Ran ran = run_form26as({"s.pdf", "--summary", "one.xlsx"}, one.folder.path, 60, out);
  ASSERT_EQ(ran.status, 0) << ran.err;
  const xlsx::Workbook book = xlsx::read_xlsx((one.folder.path / "one.xlsx").string());
  EXPECT_EQ(text_at(book.sheet("Statements"), 3, 1), "s.pdf");
  EXPECT_EQ(text_at(book.sheet("Statements"), 3, 12), "s_26AS.xlsx");
  EXPECT_EQ(book.sheet("Attention").last_row(), 2);  // headers only: nothing to do
}

// A summary that would overwrite a statement or a workbook of the batch, or cannot be written at
// all, is a usage error found before any conversion: nothing is written.
TEST(Summary, APathThatIsAStatementOrAWorkbookIsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string type;
  };
  const std::vector<Case> cases = {
      {{"a.pdf", "b.pdf", "--summary", "b.pdf"}, "InvalidOutputPath"},
      {{"a.pdf", "b.pdf", "--summary", "sub/../a.pdf"}, "InvalidOutputPath"},
      {{"a.pdf", "b.pdf", "--summary", "link.xlsx"}, "InvalidOutputPath"},  // a link to b.pdf
      {{"a.pdf", "b.pdf", "--summary", "b_26AS.xlsx"}, "InvalidOutputPath"},
      {{"a.pdf", "b.pdf", "--out-dir", "sub", "--summary", "sub/a_26AS.xlsx"}, "InvalidOutputPath"},
      {{"a.pdf", "--summary", "linked_book.xlsx"}, "InvalidOutputPath"},  // a link to a_26AS.xlsx
      {{"a.pdf", "b.pdf", "--summary", "missing/summary.xlsx"}, "WorkbookError"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    Folder folder;
    for (const char* name : {"a.pdf", "b.pdf"})
      fs::copy_file(batch().folder.path / "basic.pdf", folder.path / name);
    fs::create_directories(folder.path / "sub");
    fs::create_symlink("b.pdf", folder.path / "link.xlsx");
    std::ofstream(folder.path / "a_26AS.xlsx") << "an old workbook";
    fs::create_symlink("a_26AS.xlsx", folder.path / "linked_book.xlsx");
    const auto before = folder.names();
    const Ran ran = run_form26as(c.args, folder.path);
    EXPECT_EQ(ran.status, 2) << ran.err;
    EXPECT_NE(ran.err.find("--summary: " + c.type + ": "), std::string::npos) << ran.err;
    EXPECT_EQ(folder.names(), before);
    EXPECT_TRUE(fs::is_empty(folder.path / "sub"));
    EXPECT_EQ(fs::file_size(folder.path / "b.pdf"),
              fs::file_size(batch().folder.path / "basic.pdf"));
  }
}

}  // namespace form26as::cli_test
