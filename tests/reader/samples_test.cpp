// Reads the shared sample statements (drawn by another producer) and checks that the gathered
// rows parse into exactly the records their expected results imply.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "reader/reader.h"
#include "statement/catalogue.h"
#include "statement/cells.h"
#include "statement/part_parser.h"
#include "statement/records.h"

using namespace form26as;
using json = nlohmann::json;

namespace {

const std::filesystem::path SAMPLES = std::filesystem::path(FORM26AS_SHARED_DIR) / "samples";

json load(const std::string& name) {
  std::ifstream in(SAMPLES / (name + ".expected.json"));
  return json::parse(in);
}

// A value as the expected results write it: numbers for plain decimal texts, else text.
json as_json(const Value* v) {
  if (!v) return "";
  Value n = to_number(*v);
  if (const auto* d = std::get_if<double>(&n)) return *d;
  if (const auto* t = std::get_if<std::string>(&n)) return *t;
  return nullptr;
}

bool same(const json& expected, const json& got) {
  if (expected.is_number() && got.is_number())
    return std::abs(expected.get<double>() - got.get<double>()) < 0.005;
  return expected == got;
}

class Samples : public ::testing::TestWithParam<std::string> {};

TEST_P(Samples, GatheredRowsGiveTheExpectedRecords) {
  const json expected = load(GetParam());
  const auto content = read_pdf((SAMPLES / (GetParam() + ".pdf")).string());

  for (const auto& [key, value] : expected["meta"].items()) {
    ASSERT_TRUE(content.meta.count(key)) << key;
    EXPECT_EQ(content.meta.at(key), value.get<std::string>()) << key;
  }

  const PartSource source = memory_source(content.part_rows);
  for (const PartSpec& entry : NUMBERED.parts) {
    const std::string part(entry.id);
    std::vector<Record> parties, txns;
    RecordReader reader = read_records(source, NUMBERED, entry);
    for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader)) {
      (made == Made::party ? parties : txns).push_back(reader.record);
    }
    const json& counts = expected["parts"][part];
    EXPECT_EQ(parties.size(), counts["parties"].get<std::size_t>()) << "Part " << part;
    EXPECT_EQ(txns.size(), counts["txns"].get<std::size_t>()) << "Part " << part;

    const std::string sheet = "Part " + part;
    if (!expected["part_sheets"].contains(sheet)) continue;
    const json& s = expected["part_sheets"][sheet];
    ASSERT_EQ(s["rows"].size(), txns.size()) << sheet;
    for (std::size_t r = 0; r < txns.size(); ++r) {
      for (std::size_t c = 0; c < s["headers"].size(); ++c) {
        std::string header = s["headers"][c];
        const Value* v = record_find(txns[r], header);
        for (std::size_t i = 0; i < PARTY_CONTEXT_HEADERS.size(); ++i) {
          if (header != PARTY_CONTEXT_HEADERS[i] || !txns[r].party) continue;
          if (const Value* ctx = context_field(*txns[r].party, i)) v = ctx;
        }
        EXPECT_TRUE(same(s["rows"][r][c], as_json(v)))
            << sheet << " row " << r + 1 << " column " << header << ": expected " << s["rows"][r][c]
            << ", got " << as_json(v);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, Samples, ::testing::Values("basic", "multipage"));

}  // namespace

TEST(SampleLegend, TheStatementsOwnMeaningsOfItsBookingStatuses) {
  // basic.pdf prints its legend over a page break (U, M and P on one page, F, O and Z on the next).
  const StatementHeader header =
      read_statement((SAMPLES / "basic.pdf").string(), std::nullopt, {}, 1,
                     [](const std::string&, std::vector<form26as::RawRow>&&) {});
  std::vector<std::pair<std::string, std::string>> got;
  for (const PrintedStatus& s : header.legend) got.emplace_back(s.letter, s.meaning);
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{{"U", "Unmatched"},
                                                                   {"M", "Matched"},
                                                                   {"P", "Provisional"},
                                                                   {"F", "Final"},
                                                                   {"O", "Overbooked"},
                                                                   {"Z", "Mismatch"}}));
}
