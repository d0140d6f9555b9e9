// What the workbook keeps of a parsed part once its rows have gone by: counts, sums and what the
// Index, Consolidated sheet and summary need, never the records themselves.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "statement/types.h"

namespace form26as {

// A part's sums over its party records; 0 when nothing was a number.
struct PartSums {
  double amount = 0.0;     // "Total Amount", "Total Transaction"
  double tax = 0.0;        // "Total Tax"
  double deposited = 0.0;  // "Total TDS", "Total TCS"
};

struct PartTally {
  std::string numeral;
  std::size_t parties = 0;
  std::size_t transactions = 0;
  PartSums sums;                                 // over the parties, in party order
  std::optional<Record> first_transaction;       // Part X's summary shows its total
  std::map<Value, std::int64_t> per_party_name;  // transactions by "_Party Name" (absent apart)
};

// All ten parts, in PART_ORDER.
using Tally = std::vector<PartTally>;

// Counts one more party of the part and adds its totals to the sums.
void add_party(PartTally& tally, const Record& party);

// Counts one more transaction of the part.
void add_transaction(PartTally& tally, const Record& txn);

// The tally of parts parsed in memory.
Tally tally_of(const Parsed& parsed);

}  // namespace form26as
