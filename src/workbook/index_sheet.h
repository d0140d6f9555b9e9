// The Index sheet: header details, one row of counts and sums per part, and the credit total.
#pragma once

#include "statement/types.h"
#include "workbook/sheet.h"
#include "statement/tally.h"

namespace form26as {

// The sum of the deposited sums of the "Credit" parts (I, IV, VI), unrounded.
double credit_total(const Tally& tally);

// x rounded to two decimals: the nearest two-decimal value to the exact double, ties to even.
double round2(double x);

// The Index sheet of a parsed statement and its header details.
Sheet index_sheet(const Tally& tally, const Meta& meta);

}  // namespace form26as
