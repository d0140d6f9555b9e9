// Builds the whole workbook from a statement's part rows and header details, and saves it.
#pragma once

#include <string>

#include "statement/types.h"

namespace form26as {

struct WorkbookResult {
  Parsed parsed;        // all ten parts, in PART_ORDER
  double credit = 0.0;  // unrounded sum of the deposited totals of the "Credit" parts
};

// Parses every part, writes the Index, part and Consolidated sheets, and saves to out_path
// atomically (nothing is left at out_path on failure; an existing file stays untouched).
WorkbookResult build_workbook(const PartRows& part_rows, const Meta& meta, const std::string& out_path);

}  // namespace form26as
