// Builds the whole workbook from a statement's part rows and header details, and saves it.
#pragma once

#include <string>

#include "statement/types.h"
#include "workbook/errors.h"     // WorkbookError, the one failure of this folder
#include "workbook/row_store.h"  // PartSource, RowStore: part rows kept out of memory
#include "workbook/save.h"       // ensure_writable, to check the output path before a long run
#include "statement/tally.h"

namespace form26as {

struct WorkbookResult {
  Tally parts;          // all ten parts, in PART_ORDER
  double credit = 0.0;  // unrounded sum of the deposited totals of the "Credit" parts
};

// Parses every part, writes the Index, part and Consolidated sheets, and saves to out_path
// atomically (nothing is left at out_path on failure; an existing file stays untouched).
// Each part's rows are read from source up to three times (to count and gather, to write its
// sheet, to write its parties on the Consolidated sheet); only counts and sums stay in memory,
// and sheets go out in batches of rows, so a long statement needs no more memory than a short one.
// Fails with WorkbookError: output not writable (checked first), a text over 32,767 characters,
// a total beyond the range of a number, a sheet over 1,048,576 rows, or a library error.
WorkbookResult build_workbook(const PartSource& source, const Meta& meta, const std::string& out_path);

// The same for part rows in memory.
WorkbookResult build_workbook(const PartRows& part_rows, const Meta& meta, const std::string& out_path);

}  // namespace form26as
