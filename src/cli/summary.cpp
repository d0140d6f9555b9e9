/*
 * Carries the command line's options and outcomes to the batch summary. The plan pairs each input
 * with its workbook and must exist before the summary is written. Outcomes become entries twice,
 * for the workbook and for the closing line, because entries are cheap views that point into the
 * outcomes.
 */
#include "cli/summary.h"

#include <iostream>

#include "conversion/failures.h"

namespace form26as::cli {
namespace {

std::vector<BatchEntry> entries_of(const std::vector<Outcome>& outcomes) {
  std::vector<BatchEntry> entries;
  entries.reserve(outcomes.size());
  for (const Outcome& o : outcomes) {
    // The entry borrows the result held inside the optional, so the outcomes must outlive the
    // entries and stay unchanged while they are used.
    entries.push_back(BatchEntry{o.input, o.output, o.result ? &*o.result : nullptr, o.error});
  }
  return entries;
}

// Zero takes the plural: 0 gives "0 statements", 1 gives "1 statement".
std::string count_of(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

SummaryPlan plan_batch_summary(const Options& options) {
  std::vector<std::string> workbooks;
  workbooks.reserve(options.inputs.size());
  for (const std::string& input : options.inputs) workbooks.push_back(output_for(options, input));
  return plan_summary(*options.summary, options.inputs, workbooks);
}

bool finish_batch_summary(const SummaryPlan& plan, const std::vector<Outcome>& outcomes) {
  try {
    write_summary(plan, entries_of(outcomes));
    return true;
  } catch (const std::exception& e) {
    std::cerr << "form26as: --summary: " << failure_text(e) << "\n" << std::flush;
    return false;
  }
}

std::string batch_line(const std::vector<Outcome>& outcomes,
                       const std::optional<std::string>& summary) {
  const BatchCounts counts = count_batch(entries_of(outcomes));
  std::string line = count_of(outcomes.size(), "statement", "statements") + ": " +
                     std::to_string(counts.converted) + " converted, " +
                     std::to_string(counts.failed) + " failed, " +
                     count_of(counts.attention, "needs", "need") + " attention";
  if (summary) line += "; summary in " + *summary;
  return line + "\n";
}

}  // namespace form26as::cli
