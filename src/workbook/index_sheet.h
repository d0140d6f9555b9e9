// The Index sheet: header details, one row of counts and sums per part, and the credit total.
#pragma once

#include "statement/types.h"
#include "workbook/sheet.h"
#include "workbook/tally.h"

namespace form26as {

// A part's sums over its party records; 0 when nothing was a number.
struct PartSums {
  double amount = 0.0;     // "Total Amount", "Total Transaction"
  double tax = 0.0;        // "Total Tax"
  double deposited = 0.0;  // "Total TDS", "Total TCS"
};

// The three sums over a part's party records.
PartSums part_sums(const std::vector<Record>& parties);

// The sum of the deposited sums of the "Credit" parts (I, IV, VI), unrounded.
double credit_total(const Tally& tally);

// x rounded to two decimals: the nearest two-decimal value to the exact double, ties to even.
double round2(double x);

// The Index sheet of a parsed statement and its header details.
Sheet index_sheet(const Tally& tally, const Meta& meta);

}  // namespace form26as
