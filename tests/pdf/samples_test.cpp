// The two sample statements: their grids must hold every record the converter is expected to give.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "pdf/document.h"

using namespace form26as::pdf;

namespace {

using Row = std::vector<std::optional<std::string>>;
// Lets expected rows spell out absent cells, which differ from cells holding an empty string.
constexpr std::nullopt_t NONE = std::nullopt;

const std::string SAMPLES = std::string(FORM26AS_SHARED_DIR) + "/samples/";

// Pages are appended as the callback receives them, so pages[i] is page i only because delivery is
// in page order. The vector has no lock, so with several threads this also relies on callbacks not
// overlapping.
std::vector<Page> read_all(const std::string& path, int threads = 1) {
  std::vector<Page> pages;
  ReadOptions options;
  options.threads = threads;
  for_each_page(path, options, [&](Page&& page, int) { pages.push_back(std::move(page)); });
  return pages;
}

// Whitespace runs to one space, ends trimmed (as the statement reader cleans cells).
std::string clean(const std::string& s) {
  std::string out;
  for (char c : s) {
    const bool space = c == ' ' || c == '\n' || c == '\t';
    if (space) {
      // Skipping a space while out is empty drops leading whitespace and leaves at most one
      // trailing space for the final pop: " a \n b " becomes "a b".
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A grid row's texts after cleaning, absent cells dropped.
std::vector<std::string> present(const Row& row) {
  // Dropping absent cells shifts later ones left, so positions no longer equal grid columns: a
  // nine-column party row with three absent cells yields six texts. A cell that is present but
  // empty stays and counts.
  std::vector<std::string> out;
  for (const auto& cell : row)
    if (cell) out.push_back(clean(*cell));
  return out;
}

bool matches(const nlohmann::json& want, const std::string& got) {
  if (want.is_number()) {
    char* end = nullptr;
    const double v = std::strtod(got.c_str(), &end);
    // The whole text must parse, so "24300.00" matches 24300 but "24,300.00" stops at the comma
    // and fails. The emptiness check is needed because strtod on "" also leaves end at the
    // terminator.
    return !got.empty() && *end == '\0' && std::abs(v - want.get<double>()) < 0.005;
  }
  return want.is_string() && want.get<std::string>() == got;
}

// Checks that every record of every part sheet of the expected results stands in some grid row:
// its transaction fields as one whole row, its party's name and TAN / PAN together in another.
void expect_records_in_grids(const std::string& name) {
  std::ifstream in(SAMPLES + name + ".expected.json");
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its next sample.
  ASSERT_TRUE(in) << name;
  const auto expected = nlohmann::json::parse(in);
  std::vector<std::vector<std::string>> rows;
  for (const Page& page : read_all(SAMPLES + name + ".pdf"))
    for (const Table& t : page.tables)
      for (const Row& r : t.rows) rows.push_back(present(r));
  int checked = 0;
  for (const auto& [sheet, content] : expected["part_sheets"].items()) {
    const auto& headers = content["headers"];
    // The size test comes first because headers[2] is read below.
    if (headers.size() < 3 || headers[0] != "Party Name") continue;  // nested parts only
    // The fields before first_field describe the party; those from it onward are compared with a
    // transaction row.
    const std::size_t first_field = headers[2] == "Acknowledgement" ? 3 : 2;
    for (const auto& record : content["rows"]) {
      const std::string party = record[0], tan = record[1];
      const bool txn_found = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
        // Equal length is required before indexing: a nine-cell transaction row can only match a
        // record of eleven entries when first_field is 2, or twelve when it is 3.
        if (row.size() != record.size() - first_field) return false;
        for (std::size_t i = 0; i < row.size(); ++i)
          if (!matches(record[first_field + i], row[i])) return false;
        return true;
      });
      // The party row also carries a serial number and totals, so name and TAN may stand anywhere
      // in it, but both must be in the same row.
      const bool party_found = std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
        return std::find(row.begin(), row.end(), party) != row.end() &&
               std::find(row.begin(), row.end(), tan) != row.end();
      });
      EXPECT_TRUE(txn_found) << name << " " << sheet << ": " << record.dump();
      EXPECT_TRUE(party_found) << name << " " << sheet << ": " << party << " / " << tan;
      ++checked;
    }
    // Checks the expected file against itself: its stated count must equal its listed rows.
    EXPECT_EQ(static_cast<int>(content["rows"].size()), content["n_rows"].get<int>());
  }
  // Without this, a file whose sheets were all skipped would pass with nothing compared.
  EXPECT_GT(checked, 0) << "no records were compared for " << name;
}

}  // namespace

TEST(Samples, BasicFirstPageHeaderAndPartOne) {
  const auto pages = read_all(SAMPLES + "basic.pdf");
  ASSERT_EQ(pages.size(), 3u);
  const Page& first = pages[0];
  ASSERT_GE(first.tables.size(), 2u);
  const Row header_row = {"Permanent Account Number (PAN)",
                          "AAAPL1234C",
                          "Current Status of PAN",
                          "Active",
                          "Financial Year",
                          "2024-25",
                          "Assessment Year",
                          "2025-26"};
  EXPECT_EQ(first.tables[0].rows.at(0), header_row);
  EXPECT_EQ(first.tables[0].rows.at(1),
            (Row{"Name of Assessee", "RAJESH KUMAR SHARMA", NONE, NONE, NONE, NONE, NONE, NONE}));

  const Table& part1 = first.tables[1];
  ASSERT_GE(part1.rows.size(), 4u);
  // Grid cells are compared raw here, so line breaks inside a cell count, even the space before
  // one in "Status of \nBooking*" below.
  EXPECT_EQ(part1.rows[0],
            (Row{"Sr. No.", "Name of Deductor", NONE, NONE, NONE, "TAN of Deductor",
                 "Total Amount Paid/\nCredited", "Total Tax Deducted #", "Total TDS\nDeposited"}));
  EXPECT_EQ(part1.rows[1], (Row{"1", "ICICI BANK LIMITED", NONE, NONE, NONE, "MUMI10105E",
                                "24300.00", "2430.00", "2430.00"}));
  EXPECT_EQ(part1.rows[2], (Row{"Sr. No.", "Section 1", "Transaction Date", "Status of \nBooking*",
                                "Date of Booking", "Remarks**", "Amount Paid / Credited",
                                "Tax Deducted ##", "TDS Deposited"}));
  EXPECT_EQ(part1.rows[3], (Row{"1", "194A", "31-Mar-2025", "F", "15-May-2025", "-", "12500.00",
                                "1250.00", "1250.00"}));

  // The heading stands above its table; the date line is in the plain text.
  const auto heading = std::find_if(first.lines.begin(), first.lines.end(), [](const TextLine& l) {
    return l.text == "PART-I - Details of Tax Deducted at Source";
  });
  ASSERT_NE(heading, first.lines.end());
  // Positions grow down the page, so a smaller top means higher up.
  EXPECT_LT(heading->top, part1.top);
  EXPECT_GT(heading->top, first.tables[0].bottom);
  EXPECT_NE(first.text.find("Data updated till 6-Jul-2025"), std::string::npos);
  for (std::size_t i = 1; i < first.tables.size(); ++i)
    EXPECT_LE(first.tables[i - 1].top, first.tables[i].top);
}

TEST(Samples, EveryExpectedRecordStandsInTheGrids) {
  expect_records_in_grids("basic");
  expect_records_in_grids("multipage");
}

TEST(Samples, MultipageWrappedNamesAndThreads) {
  const auto pages = read_all(SAMPLES + "multipage.pdf");
  ASSERT_EQ(pages.size(), 21u);
  // Party rows of the first part: "<n>", name, absent x3, TAN, three amounts.
  std::set<std::string> wrapped;
  // The size test guards r[5]. An absent r[2] rules out transaction rows, and the ten-character
  // length keeps TANs such as "MUMI10105E" but not the heading "TAN of Deductor". The set counts a
  // repeated name once.
  for (const Page& page : pages)
    for (const Table& t : page.tables)
      for (const Row& r : t.rows)
        if (r.size() == 9 && r[1] && !r[2] && r[5] && r[5]->size() == 10 &&
            r[1]->find('\n') != std::string::npos)
          wrapped.insert(*r[1]);
  EXPECT_EQ(wrapped.size(), 21u);
  EXPECT_EQ(wrapped.count("LAKSHMI LAKSHMI FOODS AND CHEMICALS PRIVATE LIMITED - \nBHIWANDI "
                          "DIVISIONAL OFFICE SANGLI"),
            1u);

  // Two reading threads give the very same pages, in order.
  const auto parallel = read_all(SAMPLES + "multipage.pdf", 2);
  ASSERT_EQ(parallel.size(), pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // Equal indices show that the second thread does not disturb delivery order.
    EXPECT_EQ(parallel[i].index, static_cast<int>(i));
    EXPECT_EQ(parallel[i].text, pages[i].text);
    ASSERT_EQ(parallel[i].tables.size(), pages[i].tables.size());
    for (std::size_t t = 0; t < pages[i].tables.size(); ++t)
      EXPECT_EQ(parallel[i].tables[t].rows, pages[i].tables[t].rows);
  }
}

TEST(Samples, AFailingCallbackEndsAParallelRead) {
  int calls = 0;
  ReadOptions options;
  options.threads = 2;
  EXPECT_THROW(for_each_page(SAMPLES + "multipage.pdf", options,
                             [&](Page&& page, int) {
                               ++calls;
                               if (page.index == 2) throw std::runtime_error("stop");
                             }),
               std::runtime_error);
  // Pages 0, 1 and 2 were delivered and the third call threw; a higher count would mean the
  // callback ran again after its exception.
  EXPECT_EQ(calls, 3);
}
