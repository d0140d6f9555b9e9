/*
 * Works in two stages joined by a SummaryPlan: plan_summary compares paths and settles the
 * permissions, then write_summary makes a line per entry, sorts the lines and hands them to the
 * workbook writer. needs_attention sets the flag on those lines and also feeds count_batch, so the
 * sheet and the counts agree. A null result means failure throughout, and the failure text then
 * stands where "Converted" would.
 */
#include "conversion/batch_summary.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

#include "conversion/texts.h"
#include "statement/details.h"
#include "text/text.h"
#include "workbook/summary_book.h"

namespace form26as {
namespace {

namespace fs = std::filesystem;

// Where a path points, links and ".." resolved as far as it exists.
std::string identity(const std::string& path) {
  // Errors come back in ec, not as exceptions, and each leads to the less resolved form.
  // weakly_canonical accepts a path whose last parts do not exist, so workbooks not yet written
  // can be compared too.
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  if (ec) return path;
  const fs::path p = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute : p).lexically_normal().string();
}

SummaryLine line_of(const BatchEntry& entry) {
  SummaryLine line;
  line.statement = display_name(entry.statement);
  line.attention = needs_attention(entry);
  if (!entry.result) {
    line.result = entry.failure;
    return line;
  }
  const ConversionResult& r = *entry.result;
  line.name = detail_text(r.meta, NAME_KEY);
  line.pan = detail_text(r.meta, PAN_KEY);
  line.financial_year = detail_text(r.meta, FY_KEY);
  line.assessment_year = detail_text(r.meta, AY_KEY);
  line.layout = std::string(r.layout->name);
  line.credit = r.credit;
  line.not_final = not_final(r.status).deposited;
  line.defaults = defaults_payable(r.rows);
  line.checks_failed = static_cast<std::int64_t>(r.checks.failed);
  line.result = "Converted";
  line.workbook = entry.workbook;
  return line;
}

}  // namespace

bool needs_attention(const BatchEntry& entry) {
  if (!entry.result) return true;
  const ConversionResult& r = *entry.result;
  // The amounts are compared with exactly zero, without rounding: a single paisa, or a negative
  // sum, is enough.
  return r.checks.failed > 0 || not_final(r.status).deposited != 0.0 ||
         defaults_payable(r.rows) != 0.0;
}

BatchCounts count_batch(const std::vector<BatchEntry>& entries) {
  BatchCounts counts;
  for (const BatchEntry& e : entries) {
    // Each entry adds to one of these two, while attention overlaps both: one clean result, one
    // with a failed check and one failure give 2, 1 and 2.
    ++(e.result ? counts.converted : counts.failed);
    if (needs_attention(e)) ++counts.attention;
  }
  return counts;
}

SummaryPlan plan_summary(const std::string& path, const std::vector<std::string>& statements,
                         const std::vector<std::string>& workbooks) {
  const std::string self = identity(path);
  for (const std::string& s : statements) {
    if (identity(s) == self) {
      throw InvalidOutputPath("the summary " + path + " is the statement " + s +
                              "; choose another name for the summary");
    }
  }
  for (std::size_t i = 0; i < workbooks.size(); ++i) {
    if (identity(workbooks[i]) == self) {
      throw InvalidOutputPath("the summary " + path + " is also the workbook " + workbooks[i] +
                              (i < statements.size() ? " of " + statements[i] : std::string()) +
                              "; choose another name for the summary");
    }
  }
  // The summary names every client: it is made no more readable than the least readable
  // statement.
  SavePlan plan = plan_save(path, statements.empty() ? std::string() : statements.front());
  // Starts at the second statement, since plan_save was given the first. Bits are only ever
  // cleared, so the order of the statements does not matter.
  for (std::size_t i = 1; i < statements.size(); ++i) {
    struct stat st {};
    if (::stat(statements[i].c_str(), &st) != 0) continue;
    // Without group read, the group loses write as well. A statement of mode 0640 takes away only
    // the others' bits, one of 0600 both pairs.
    if (!(st.st_mode & S_IRGRP)) plan.allowed &= ~mode_t{0060};
    if (!(st.st_mode & S_IROTH)) plan.allowed &= ~mode_t{0006};
  }
  return SummaryPlan{path, std::make_shared<const SavePlan>(std::move(plan))};
}

void write_summary(const SummaryPlan& plan, const std::vector<BatchEntry>& entries) {
  struct Keyed {
    std::string name, pan, year;
    SummaryLine line;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (const BatchEntry& e : entries) {
    SummaryLine line = line_of(e);
    // Braces evaluate from left to right, so the three keys are copied from line before it is
    // moved away. Placing the move first would leave them unspecified.
    keyed.push_back(Keyed{to_lower(line.name), to_lower(line.pan), to_lower(line.assessment_year),
                          std::move(line)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return std::tie(a.name, a.pan, a.year) < std::tie(b.name, b.pan, b.year);
  });
  std::vector<SummaryLine> lines;
  lines.reserve(keyed.size());
  for (Keyed& k : keyed) lines.push_back(std::move(k.line));
  // Dereferenced unchecked: plan must come from plan_summary, which fills save.
  write_summary_book(lines, *plan.save);
}

}  // namespace form26as
