// Builds a statement's whole workbook from its part rows and header details, and saves it.
#pragma once

#include <string>
#include <vector>

#include "statement/catalogue.h"
#include "statement/records.h"  // PartSource
#include "statement/tally.h"
#include "statement/types.h"
#include "statement/views.h"
#include "workbook/errors.h"  // WorkbookError, the one failure of this folder
#include "workbook/save.h"    // ensure_writable, to check the output path before a long run

namespace form26as {

// What a built workbook holds besides its sheets.
struct BuiltWorkbook {
  Tally tally;                      // every part's counts, sums and checks
  std::vector<StatusTotal> status;  // the credit parts' deposits by booking status
  Checks checks;                    // document's checks, then every part's (statement_checks)
};

// Reads every part of the layout from source, writes the Index sheet, one sheet per part with
// transactions (in the layout's order), the Consolidated sheet of the nested parts' parties, the
// By Section sheet of the credit parts' sections and the By Quarter sheet of their parties (each
// sheet only when it has rows), and saves the workbook to out_path atomically: nothing is left at
// out_path on failure, and an existing file there stays untouched until the new one is complete.
// Gives the tally of every part (the summary and the credit come from it) and the credit by
// booking status. The quarters are those of the financial year in meta (financial_year_start); a
// statement without a readable year puts every deposit under "Outside FY".
//
// Each part is read from source up to three times (to tally it, gather its columns and add up its
// sections and statuses; to write its sheet; to write its parties on the Consolidated sheet and,
// for a credit part, on the By Quarter sheet with their transactions' quarters), so the source
// must give the same rows each time; only counts and sums stay in memory and sheets go out in
// batches of rows, so a long statement needs no more memory than a short one.
//
// Throws WorkbookError: output not writable (checked first), a text over 32,767 characters, a
// total beyond the range of a number, a sheet over 1,048,576 rows, a source that gives fewer
// records on a later reading, or a library error. Throws what the source throws.
// document holds the checks made before the parts were read (the statement as a whole); the
// Index sheet lists them with the parts' own. legend is the statement's own legend of booking
// statuses (StatementHeader::legend), which explains the statuses on the Index sheet.
BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const std::string& out_path, const Checks& document = {},
                             const StatusLegend& legend = {});

}  // namespace form26as
