// What the workbook keeps of a parsed part once its transactions have gone by: its parties, how
// many transactions it has and what the Index, Consolidated sheet and summary need of them.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "statement/types.h"

namespace form26as {

struct PartTally {
  std::string numeral;
  std::vector<Record> parties;
  std::size_t transactions = 0;
  std::optional<Record> first_transaction;          // Part X's summary shows its total
  std::map<Value, std::int64_t> per_party_name;     // transactions by "_Party Name" (absent apart)
};

// All ten parts, in PART_ORDER.
using Tally = std::vector<PartTally>;

// Counts one more transaction of the part.
void add_transaction(PartTally& tally, const Record& txn);

// The tally of parts parsed in memory.
Tally tally_of(const Parsed& parsed);

}  // namespace form26as
