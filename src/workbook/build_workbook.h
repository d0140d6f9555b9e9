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
#include "workbook/save.h"    // plan_save, to check the output path before a long run

namespace form26as {

// What a built workbook holds besides its sheets.
struct BuiltWorkbook {
  Tally tally;                      // every part's counts, sums and checks
  std::vector<StatusTotal> status;  // the credit parts' deposits by booking status
};

// Reads every part of the layout from source, writes the Index sheet, one sheet per part with
// transactions (in the layout's order), the Consolidated sheet of the nested parts' parties, the
// By Section sheet of the credit parts' sections and the By Quarter sheet of their parties (each
// sheet only when it has rows), and saves the workbook where plan says (see save.h): the file is
// written without a name, read back whole (verify_book), then given the output's name in one
// step; an existing file there stays untouched on failure, and nothing else is left behind.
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
// Throws DiskFull when the disk fills up; WorkbookError: a text over 32,767 characters, a
// total beyond the range of a number, a sheet over 1,048,576 rows, a source that gives fewer
// records on a later reading, or a library error. Throws what the source throws.
// document holds the checks made before the parts were read (the statement as a whole); the
// Index sheet lists them with the parts' own.
BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const SavePlan& plan, const Checks& document = {});

// The same, with the plan made here by plan_save(out_path) (whose failures it throws first).
BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const std::string& out_path, const Checks& document = {});

}  // namespace form26as
