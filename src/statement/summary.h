// The rows of the on-screen summary: one per part that holds records.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "statement/tally.h"
#include "statement/types.h"

namespace form26as {

// One row of the on-screen summary.
struct SummaryRow {
  std::string part;                                 // numeral
  std::string desc;                                 // the part's description
  std::variant<std::int64_t, std::string> parties;  // count, or "-" for the defaults part
  std::int64_t rows = 0;                            // transaction records
  Value total;                                      // real number; defaults: number, text or absent
  std::string nature;                               // nature, "Info" or "Default payable"
};

// The summary rows of the parts that hold records, in catalogue order.
std::vector<SummaryRow> summarize(const Tally& tally);

}  // namespace form26as
