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
  std::string part;                                 // the part's id ("I", "A2", …)
  std::string desc;                                 // the part's description
  std::variant<std::int64_t, std::string> parties;  // count, or "-" for a flat part
  std::int64_t rows = 0;                            // transaction records
  Value total;         // a real number; defaults: number, text or absent
  std::string nature;  // the part's nature, or "Info"
};

// The summary rows of the parts that hold records, in the layout's order: a flat part shows "-"
// for its parties; the total is the part's summary total (PartTally::total).
std::vector<SummaryRow> summarize(const Tally& tally);

// The defaults the statement says are payable: the sum of the totals of the rows whose nature is
// DEFAULT_PAYABLE, counting only totals that are numbers (a part that prints a text such as "NIL"
// in place of its total, or none, adds nothing). 0 when no such part holds records. Never throws.
double defaults_payable(const std::vector<SummaryRow>& rows);

}  // namespace form26as
