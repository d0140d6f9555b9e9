// The batch's summary workbook and its closing line, as the command line gives them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/report.h"
#include "conversion/batch_summary.h"

namespace form26as::cli {

// Plans options.summary (which must be set) against every input and its workbook (output_for).
// Throws what plan_summary throws: InvalidOutputPath for a summary that is one of them,
// WorkbookError for one that cannot be written.
SummaryPlan plan_batch_summary(const Options& options);

// Writes the summary of the outcomes (in any order). A failure is printed on standard error as
// "form26as: --summary: TypeName: message" and gives false; never throws but std::bad_alloc.
bool finish_batch_summary(const SummaryPlan& plan, const std::vector<Outcome>& outcomes);

// The batch's closing line, ended by '\n': "3 statements: 2 converted, 1 failed, 2 need
// attention; summary in out/clients.xlsx" (the summary only when given).
std::string batch_line(const std::vector<Outcome>& outcomes,
                       const std::optional<std::string>& summary);

}  // namespace form26as::cli
