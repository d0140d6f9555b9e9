// The statement's side read from generated statements of both layouts: drawn as PDFs, read by
// the reader, cut into records and fed transaction by transaction, as the workbook does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "reader/reader.h"
#include "reconcile/reconcile.h"
#include "statement/records.h"
#include "statement_gen/statement_gen.h"

using namespace form26as;
namespace gen = form26as::gen;

namespace {

// Runs the whole path for one statement: the PDF is drawn to a temporary file, its rows are
// gathered by part, and the parts are then read in the layout's order. Only records made as
// transactions go into the side; party and gross rows advance the reader and add no line.
StatementSide read_side(const gen::Statement& drawn, const std::string& name) {
  // The process id keeps test processes running at the same time off each other's file, and the
  // name separates the tests within one process.
  const std::filesystem::path pdf = std::filesystem::temp_directory_path() /
                                    ("f26_reconcile_" + std::to_string(::getpid()) + name);
  gen::draw_statement(drawn, pdf.string());
  PartRows rows;
  const StatementHeader header =
      read_statement(pdf.string(), std::nullopt, {}, 1,
                     [&](const std::string& part, std::vector<RawRow>&& page_rows) {
                       // The list for a part is made on first sight and appended to after that, so
                       // a part handed over in several calls keeps its rows in reading order.
                       auto& kept = rows[part];
                       for (RawRow& row : page_rows) kept.push_back(std::move(row));
                     });
  // The rows are in memory by now, so the file can go before any record is cut.
  std::filesystem::remove(pdf);
  const Layout& layout = *header.layout;
  StatementSide side = start_statement_side(layout, financial_year_start(header.meta));
  const PartSource source = memory_source(rows);
  for (std::size_t k = 0; k < layout.parts.size(); ++k) {
    RecordReader reader = read_records(source, layout, layout.parts[k]);
    for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader))
      if (made == Made::transaction) add_statement_line(side, k, reader.record);
  }
  return side;
}

// "-1250.00" as paise, read apart from the module's own reading.
Paise paise(std::string text) {
  // Dropping the point turns rupees into paise: "-1250.00" becomes "-125000", then -125000. This
  // holds only for texts with exactly two decimals and no commas: "1250" would be taken as 1250
  // paise, and std::stoll would stop at a comma.
  std::erase(text, '.');
  return std::stoll(text);
}

// The credit parts' transactions as drawn: how many, and their deposits (each row's last cell).
std::pair<std::size_t, Paise> drawn_credit(const gen::Statement& s,
                                           const std::set<std::string>& credit) {
  std::size_t lines = 0;
  Paise sum = 0;
  for (const gen::Section& section : s.sections) {
    // Sections of another kind carry no part to count, and parts outside the given set are left
    // out, so the caller decides what counts as credit.
    if (section.kind != gen::Section::part_kind || !credit.count(section.part.numeral)) continue;
    for (const gen::Party& party : section.part.parties) {
      lines += party.txns.size();
      for (const gen::Row& txn : party.txns) sum += paise(txn.back());
    }
  }
  return {lines, sum};
}

// Returns the first line with this source. The reference points into side.lines, so the side must
// outlive it. A missing source throws with its name, which fails the test with a readable message.
const StatementLine& line_at(const StatementSide& side, const std::string& source) {
  for (const StatementLine& l : side.lines)
    if (l.source == source) return l;
  throw std::runtime_error("no line " + source);
}

Paise tax_sum(const StatementSide& side) {
  Paise sum = 0;
  for (const StatementLine& l : side.lines) sum += l.tax;
  return sum;
}

}  // namespace

TEST(StatementSide, ReadsTheCreditPartsOfTheNumberedReconcileStatement) {
  const gen::Statement drawn = gen::reconcile_statement();
  const StatementSide side = read_side(drawn, "numbered.pdf");
  const auto [lines, deposited] = drawn_credit(drawn, {"I", "IV", "VI"});
  EXPECT_EQ(side.lines.size(), lines);
  // The total kept by the side and the sum over its lines are each compared with the drawn total,
  // so a lost line and a wrongly kept total both show.
  EXPECT_EQ(side.deposited, deposited);
  EXPECT_EQ(tax_sum(side), deposited);
  // The year is named by its first calendar year: 30 April 2024 falls in its first quarter and 7
  // March 2025 in its fourth.
  EXPECT_EQ(side.fy_start, 2024);

  const StatementLine& first = line_at(side, "Part I, party 1, Sr. No. 1");
  EXPECT_EQ(first.tan, "BLRK04521E");
  EXPECT_EQ(first.name, "KAVERI SOFTWARE SERVICES PRIVATE LIMITED");
  EXPECT_EQ(first.date, (Date{2024, 4, 30}));
  EXPECT_EQ(first.quarter, Quarter::q1);
  EXPECT_EQ(first.section, "192");
  // Amounts are in paise: 12500000 is 125,000.00 rupees, and the tax of 1187500 is 11,875.00.
  EXPECT_EQ(first.amount, 12500000);
  EXPECT_EQ(first.tax, 1187500);
  EXPECT_EQ(first.status, "F");

  // The reversal, to the paisa; a date before the year; a party whose name wraps in its cell.
  EXPECT_EQ(line_at(side, "Part I, party 2, Sr. No. 5").tax, -50000);
  EXPECT_EQ(line_at(side, "Part I, party 2, Sr. No. 1").quarter, Quarter::outside);
  EXPECT_EQ(line_at(side, "Part I, party 4, Sr. No. 4").status, "U");
  EXPECT_EQ(line_at(side, "Part I, party 4, Sr. No. 4").name,
            "NARMADA ENGINEERING WORKS AND ALLIED INFRASTRUCTURE CONSULTANCY LIMITED");

  // Part IV: the PAN in the TAN's place; the date of deposit, never the party row's date.
  const StatementLine& sale = line_at(side, "Part IV, party 2, Sr. No. 2");
  EXPECT_EQ(sale.tan, "AAVFV3390K");
  EXPECT_EQ(sale.date, (Date{2025, 3, 7}));
  EXPECT_EQ(sale.quarter, Quarter::q4);
  EXPECT_EQ(sale.section, "194IA");
  EXPECT_EQ(sale.tax, 3300000);

  const StatementLine& collected = line_at(side, "Part VI, party 1, Sr. No. 2");
  EXPECT_EQ(collected.tan, "LKNG04567C");
  EXPECT_EQ(collected.section, "206CQ");
  EXPECT_EQ(collected.tax, 740000);
  // Parts that are no credit (VIII: the assessee's own deposits) give no line.
  for (const StatementLine& l : side.lines) EXPECT_FALSE(l.source.starts_with("Part VIII"));
}

TEST(StatementSide, ReadsTheCreditPartsOfALetteredStatement) {
  const gen::Statement drawn = gen::lettered_2023();
  const StatementSide side = read_side(drawn, "lettered.pdf");
  const auto [lines, deposited] = drawn_credit(drawn, {"A", "A2", "B"});
  EXPECT_EQ(side.lines.size(), lines);
  EXPECT_EQ(side.deposited, deposited);
  EXPECT_EQ(tax_sum(side), deposited);
  EXPECT_EQ(side.fy_start, 2021);

  EXPECT_EQ(line_at(side, "Part A, party 2, Sr. No. 3").tax, -125000);
  // A transaction without tax still gives a line; it adds nothing to the total but counts in the
  // number of lines.
  EXPECT_EQ(line_at(side, "Part A, party 1, Sr. No. 4").tax, 0);
  const StatementLine& late = line_at(side, "Part A2, party 2, Sr. No. 2");
  EXPECT_EQ(late.tan, "AAVFV3390K");
  EXPECT_EQ(late.date, (Date{2022, 4, 7}));
  // The year that starts in 2021 ends on 31 March 2022, so a deposit on 7 April 2022 lies in none
  // of its quarters.
  EXPECT_EQ(late.quarter, Quarter::outside);
  EXPECT_EQ(late.section, "");
  EXPECT_EQ(late.status, "U");
  EXPECT_EQ(line_at(side, "Part B, party 1, Sr. No. 2").tax, 74000);
  // The sources of Part A begin "Part A," and those of Part A2 "Part A2", so this prefix catches
  // Part A1 alone.
  for (const StatementLine& l : side.lines) EXPECT_FALSE(l.source.starts_with("Part A1"));
}
