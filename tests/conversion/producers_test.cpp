// The same statements written by other programs: the generator's drawing printed from its HTML
// view by Chromium and re-saved by qpdf, mutool, Ghostscript and pdftocairo. Each must convert
// to the same records, counts, sums and credit as the drawing itself, with every check passing.
// A producer whose program is not installed skips; scripts/install-deps.sh installs them all.
// Files whose structure needs rebuilding: the same figures when nothing was lost, DamagedPdf
// when objects are missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "../support/scratch_folder.h"
#include "conversion/convert.h"
#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"

using namespace form26as;
namespace gen = form26as::gen;
namespace fs = std::filesystem;

namespace {

struct Scratch : form26as::testing::ScratchFolder {
  Scratch() : ScratchFolder("producers_test") {}
};

const Scratch& scratch() {
  static Scratch s;
  return s;
}

struct StatementCase {
  std::string name;
  gen::Statement (*make)();
};

// Part I (a wrapped name), Part VI over the first page break, Part X nested; 3 pages.
gen::Statement basic() {
  return gen::basic_statement();
}
// Parts I, IV and VIII (with their Gross Total rows), VI and X over four pages.
gen::Statement four_pages() {
  return gen::large_statement(4);
}

const StatementCase STATEMENTS[] = {{"basic", basic}, {"four_pages", four_pages}};

struct Converted {
  ConversionResult result;
  xlsx::Workbook book;
};

Converted convert_file(const std::string& pdf) {
  const std::string out = pdf + ".xlsx";
  Converted c;
  c.result = convert(pdf, out);
  c.book = xlsx::read_xlsx(out);
  return c;
}

// Each statement drawn once, with its conversion: the figures every producer must match.
struct Reference {
  gen::Statement statement;
  std::string drawn;
  Converted converted;
};

const Reference& reference(const StatementCase& sc) {
  static std::map<std::string, std::unique_ptr<Reference>> cache;
  auto& slot = cache[sc.name];
  if (!slot) {
    auto r = std::make_unique<Reference>();
    r->statement = sc.make();
    r->drawn = (scratch().path / (sc.name + ".pdf")).string();
    gen::draw_statement(r->statement, r->drawn);
    r->converted = convert_file(r->drawn);
    slot = std::move(r);
  }
  return *slot;
}

std::string failures_text(const Checks& checks) {
  std::ostringstream os;
  for (const CheckFailure& f : checks.failures) os << "\n  " << describe(f);
  return os.str();
}

std::string value_text(const Value& v) {
  if (std::holds_alternative<double>(v)) return std::to_string(std::get<double>(v));
  if (std::holds_alternative<std::int64_t>(v)) return std::to_string(std::get<std::int64_t>(v));
  if (std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
  return "(absent)";
}

std::string summary_text(const std::vector<SummaryRow>& rows) {
  std::ostringstream os;
  for (const SummaryRow& r : rows) {
    os << r.part << ": ";
    if (std::holds_alternative<std::int64_t>(r.parties))
      os << std::get<std::int64_t>(r.parties);
    else
      os << std::get<std::string>(r.parties);
    os << " parties, " << r.rows << " rows, total " << value_text(r.total) << "\n";
  }
  return os.str();
}

std::string cell_text(const xlsx::Cell& c) {
  switch (c.kind) {
    case xlsx::Kind::number:
      return "n:" + std::to_string(c.number);
    case xlsx::Kind::text:
      return "t:" + c.text;
    case xlsx::Kind::boolean:
      return "b:" + std::to_string(c.number);
    case xlsx::Kind::error:
      return "e:" + c.text;
    case xlsx::Kind::blank:
      return "";
  }
  return "";
}

// Every value of every sheet but the Index (which names the file), cell by cell.
void expect_same_sheets(const xlsx::Workbook& got, const xlsx::Workbook& want) {
  std::vector<std::string> got_names, want_names;
  for (const auto& s : got.sheets) got_names.push_back(s.name);
  for (const auto& s : want.sheets) want_names.push_back(s.name);
  ASSERT_EQ(got_names, want_names);
  for (std::size_t i = 0; i < want.sheets.size(); ++i) {
    const xlsx::Sheet &g = got.sheets[i], &w = want.sheets[i];
    if (w.name == "Index") continue;
    std::map<std::pair<int, int>, std::string> gv, wv;
    for (const auto& [at, c] : g.cells)
      if (!cell_text(c).empty()) gv[at] = cell_text(c);
    for (const auto& [at, c] : w.cells)
      if (!cell_text(c).empty()) wv[at] = cell_text(c);
    int shown = 0;
    for (const auto& [at, text] : wv) {
      auto it = gv.find(at);
      const std::string have = it == gv.end() ? "(nothing)" : it->second;
      if (have != text && shown++ < 10)
        ADD_FAILURE() << w.name << " row " << at.first << " column " << at.second << ": " << have
                      << ", drawn " << text;
    }
    for (const auto& [at, text] : gv)
      if (!wv.count(at) && shown++ < 10)
        ADD_FAILURE() << w.name << " row " << at.first << " column " << at.second << ": " << text
                      << ", nothing drawn";
  }
}

struct Case {
  const StatementCase* statement;
  const gen::Producer* producer;
};

class Producers : public ::testing::TestWithParam<Case> {};

TEST_P(Producers, GiveTheFiguresOfTheDrawnStatement) {
  const auto& [sc, producer] = GetParam();
  if (!producer->program.empty() && !gen::program_available(producer->program))
    GTEST_SKIP() << producer->program << " is not installed (scripts/install-deps.sh installs it)";
  const Reference& ref = reference(*sc);
  const ConversionResult& want = ref.converted.result;
  ASSERT_EQ(want.checks.failed, 0u) << failures_text(want.checks);
  ASSERT_FALSE(want.rows.empty());

  const std::string pdf = (scratch().path / (sc->name + "." + producer->name + ".pdf")).string();
  gen::produce(*producer, ref.statement, ref.drawn, pdf);
  const Converted got = convert_file(pdf);

  EXPECT_EQ(got.result.checks.failed, 0u)
      << checks_line(got.result.checks) << failures_text(got.result.checks);
  EXPECT_EQ(got.result.checks.made, want.checks.made);
  EXPECT_EQ(got.result.meta, want.meta);
  EXPECT_EQ(summary_text(got.result.rows), summary_text(want.rows));
  EXPECT_NEAR(got.result.credit, want.credit, 0.005);
  expect_same_sheets(got.book, ref.converted.book);
}

std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const StatementCase& sc : STATEMENTS)
    for (const gen::Producer& p : gen::producers()) cases.push_back({&sc, &p});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(All, Producers, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.statement->name + "_" + info.param.producer->name;
                         });

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The drawn statement with the offset after its last "startxref" moved by `by` bytes.
std::string with_startxref_moved(const std::string& pdf, long by) {
  const std::size_t at = pdf.rfind("startxref");
  EXPECT_NE(at, std::string::npos);
  std::size_t from = at + 9;
  while (from < pdf.size() && (pdf[from] == '\r' || pdf[from] == '\n' || pdf[from] == ' ')) ++from;
  std::size_t to = from;
  while (to < pdf.size() && pdf[to] >= '0' && pdf[to] <= '9') ++to;
  const long offset = std::stol(pdf.substr(from, to - from));
  return pdf.substr(0, from) + std::to_string(offset + by) + pdf.substr(to);
}

TEST(RepairedFiles, AStartxrefAFewBytesOffConvertsToTheSameFigures) {
  for (const StatementCase& sc : STATEMENTS) {
    const Reference& ref = reference(sc);
    const std::string drawn = read_bytes(ref.drawn);
    for (long by : {3L, -5L}) {
      SCOPED_TRACE(sc.name + ", startxref moved by " + std::to_string(by));
      const std::string pdf =
          (scratch().path / (sc.name + ".startxref" + std::to_string(by) + ".pdf")).string();
      write_bytes(pdf, with_startxref_moved(drawn, by));
      const Converted got = convert_file(pdf);
      EXPECT_EQ(got.result.checks.failed, 0u) << failures_text(got.result.checks);
      EXPECT_EQ(got.result.meta, ref.converted.result.meta);
      EXPECT_EQ(summary_text(got.result.rows), summary_text(ref.converted.result.rows));
      EXPECT_NEAR(got.result.credit, ref.converted.result.credit, 0.005);
      expect_same_sheets(got.book, ref.converted.book);
    }
  }
}

TEST(RepairedFiles, ATruncatedDownloadStillFailsAsDamaged) {
  // Cut anywhere before the end some objects are missing: pages, fonts, the page tree or the
  // catalogue. Rebuilding the structure finds what is left, which is never the whole statement.
  const Reference& ref = reference(STATEMENTS[1]);
  const std::string drawn = read_bytes(ref.drawn);
  const std::size_t trailer = drawn.rfind("xref");
  ASSERT_NE(trailer, std::string::npos);
  for (double keep : {0.2, 0.5, 0.8, 0.95}) {
    const auto cut = static_cast<std::size_t>(static_cast<double>(trailer) * keep);
    SCOPED_TRACE("the first " + std::to_string(cut) + " of " + std::to_string(drawn.size()) +
                 " bytes");
    const std::string pdf =
        (scratch().path / ("truncated" + std::to_string(cut) + ".pdf")).string();
    write_bytes(pdf, drawn.substr(0, cut));
    EXPECT_THROW(convert(pdf, pdf + ".xlsx"), DamagedPdf);
    EXPECT_FALSE(fs::exists(pdf + ".xlsx"));
  }
}

}  // namespace
