// A layout the program does not know, added as data only: a catalogue of its own, a heading rule
// and its place in the list of layouts tried. The generator draws the basic statement with every
// part heading renamed ("SCHEDULE 6 - …" for Part VI); reading it with the new catalogue in the
// list and building its workbook goes through the reader, the model and the workbook unchanged.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "reader/reader.h"
#include "statement/records.h"
#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"
#include "workbook/build_workbook.h"

using namespace form26as;
namespace gen = form26as::gen;
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> RENAMED = {{
    {"I", "1"},
    {"II", "2"},
    {"III", "3"},
    {"IV", "4"},
    {"V", "5"},
    {"VI", "6"},
    {"VII", "7"},
    {"VIII", "8"},
    {"IX", "9"},
    {"X", "10"},
}};

std::string renamed(std::string_view numeral) {
  for (const auto& [from, to] : RENAMED) {
    if (from == numeral) return std::string(to);
  }
  return {};
}

// The numbered catalogue's parts under the schedule numbers.
constexpr std::array<PartSpec, 10> SCHEDULE_PARTS = {{
    {.id = "1",
     .description = "Tax Deducted at Source",
     .nature = CREDIT,
     .itemized = {true, true, true}},
    {.id = "2", .description = "TDS for 15G / 15H", .itemized = {true, true, true}},
    {.id = "3", .description = "Winnings and benefits", .itemized = {true, false, false}},
    {.id = "4",
     .description = "TDS as Seller or Landlord",
     .nature = CREDIT,
     .itemized = {false, false, true}},
    {.id = "5", .description = "Seller of VDA"},
    {.id = "6",
     .description = "Tax Collected at Source",
     .nature = CREDIT,
     .itemized = {true, true, true}},
    {.id = "7", .description = "Paid Refund"},
    {.id = "8",
     .description = "TDS as Buyer or Tenant",
     .nature = "Own TDS deposited",
     .itemized = {false, false, true}},
    {.id = "9", .description = "Buyer of VDA"},
    {.id = "10",
     .description = "Defaults",
     .nature = "Default payable",
     .reading = Reading::flat,
     .total = SummaryTotal::defaults,
     .nested_by = "Financial Year"},
}};

// "SCHEDULE 6 - …" starts schedule 6.
std::optional<std::string> schedule_heading(std::string_view line) {
  constexpr std::string_view WORD = "SCHEDULE ";
  if (!line.starts_with(WORD)) return std::nullopt;
  std::size_t end = WORD.size();
  while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end == WORD.size() || (end < line.size() && line[end] != ' ')) return std::nullopt;
  return std::string(line.substr(WORD.size(), end - WORD.size()));
}

const Layout SCHEDULED = with_credit_labels({.name = "scheduled",
                                             .title_prefix = "SCHEDULE ",
                                             .parts = SCHEDULE_PARTS,
                                             .heading = schedule_heading});

constexpr std::array<const Layout*, 3> WITH_SCHEDULED = {&NUMBERED, &LETTERED, &SCHEDULED};

}  // namespace

TEST(ThirdLayout, ReadAndBuiltFromItsCatalogueAlone) {
  const fs::path dir = fs::temp_directory_path() / ("f26_third_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // What a reader must find, from the statement drawn under its own headings (the generator
  // knows no schedules), then the same statement drawn under the new ones.
  gen::Statement statement = gen::basic_statement();
  const gen::DrawResult drawn = gen::draw_statement(statement, (dir / "numbered.pdf").string());
  for (gen::Section& section : statement.sections) {
    if (section.kind != gen::Section::part_kind) continue;
    section.part.heading = "SCHEDULE " + renamed(section.part.numeral) + " - as renamed";
  }
  const std::string pdf = (dir / "scheduled.pdf").string();
  gen::draw_statement(statement, pdf);

  PartRows rows;
  auto keep = [&rows](const std::string& id, std::vector<RawRow>&& got) {
    auto& part = rows[id];
    part.insert(part.end(), got.begin(), got.end());
  };
  // The known layouts alone find no heading at all.
  EXPECT_EQ(read_statement(pdf, std::nullopt, {}, 1, keep).headings, 0u);
  rows.clear();
  const StatementHeader header = read_statement(pdf, std::nullopt, {}, 1, keep, WITH_SCHEDULED);
  ASSERT_EQ(header.layout, &SCHEDULED);
  EXPECT_EQ(header.headings, 10u);
  EXPECT_EQ(header.meta, drawn.expected.meta);
  ASSERT_FALSE(drawn.expected.part_rows.empty());
  // The headings' lengths move the page breaks, and a grid cut by one spans its cells otherwise:
  // the texts of each row must agree.
  auto texts = [](const std::vector<RawRow>& part) {
    std::vector<CompressedRow> out;
    for (const RawRow& row : part) out.push_back(compress(row));
    return out;
  };
  for (const auto& [numeral, want] : drawn.expected.part_rows) {
    EXPECT_EQ(texts(rows[renamed(numeral)]), texts(want)) << "schedule " << renamed(numeral);
  }

  const std::string out = (dir / "scheduled.xlsx").string();
  const BuiltWorkbook built = build_workbook(SCHEDULED, memory_source(rows), header.meta, out,
                                             check_document(header.headings), header.legend);
  EXPECT_GT(built.checks.made, 1u);
  EXPECT_EQ(built.checks.failed, 0u);
  EXPECT_EQ(built.tally.layout, &SCHEDULED);

  const xlsx::Workbook book = xlsx::read_xlsx(out);
  for (const PartTally& part : built.tally.parts) {
    EXPECT_EQ(book.has("Part " + std::string(part.part->id)), part.transactions > 0)
        << part.part->id;
  }
  EXPECT_TRUE(book.has("Part 10"));
  // The credit labels follow from the credit parts; the Index sheet shows the new one.
  EXPECT_EQ(SCHEDULED.credit_heading, "TOTAL TAX CREDIT (Parts 1 + 4 + 6)");
  EXPECT_EQ(SCHEDULED.credit_short, "Total Tax Credit (1+4+6):");
  bool shown = false;
  for (int row = 1; row <= book.sheet("Index").last_row(); ++row) {
    const xlsx::Cell* c = book.sheet("Index").at(row, 2);
    shown = shown || (c && c->text == SCHEDULED.credit_heading);
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(book.sheet("Part 6").at(1, 1)->text.substr(0, 12), "SCHEDULE 6  ");
  fs::remove_all(dir);
}
