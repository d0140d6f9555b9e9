// The Index sheet: header details, one row of counts and sums per part, and the credit total.
#pragma once

#include "reconcile/reconcile.h"
#include "statement/tally.h"
#include "statement/types.h"
#include "statement/views.h"
#include "workbook/sheet.h"

namespace form26as {

// x rounded to two decimals: the nearest two-decimal value to the exact double, ties to even.
double round2(double x);

// The Index sheet of a tallied statement and its header details: the details present (in
// DETAIL_KEYS order), one row per part with records, and the layout's credit heading with the
// credit total rounded to two decimals.
// Below the credit: when status holds any, the credit parts' deposits by booking status (a header
// row, then per status its letter, meaning, transactions and deposited amount); below that the
// checks' line ("Checks: 12 passed") and a row per failed check kept, in red. With recon,
// between the two: the books file, the lines and tax of each side per result and in total, the
// deductors short in the statement and those in excess, each with its difference.
// The title row (1) repeats on every printed page.
Sheet index_sheet(const Tally& tally, const Meta& meta, const Checks& checks = {},
                  const std::vector<StatusTotal>& status = {},
                  const Reconciliation* recon = nullptr);

}  // namespace form26as
