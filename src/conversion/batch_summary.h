/**
 * @file batch_summary.h
 *
 * @brief One workbook over a batch of statements: which converted, which failed, and which need
 *        attention (a failed check, credit not booked final, defaults payable).
 *
 * The path is planned once, before the first conversion, so that a summary that could not be
 * written, or would overwrite a statement or a workbook of the batch, stops nothing half done;
 * the summary is written once every statement has finished, whatever became of each.
 *
 * @code
 *     #include "conversion/batch_summary.h"
 *
 *     namespace fa = form26as;
 *
 *     const fa::SummaryPlan plan = fa::plan_summary("clients.xlsx", inputs, outputs);
 *     std::vector<fa::BatchEntry> entries;  // one per statement, after each has finished
 *     for (...) entries.push_back({input, output, &result, ""});   // or {input, output, nullptr,
 *                                                                   //     failure_text(e)}
 *     fa::write_summary(plan, entries);  // throws WorkbookError
 *     const fa::BatchCounts counts = fa::count_batch(entries);
 * @endcode
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "conversion/convert.h"

namespace form26as {

struct SavePlan;  // how a workbook is saved; the workbook writer's own

// One statement of a batch, once its conversion has ended.
struct BatchEntry {
  std::string statement;                     // the statement's path as given
  std::string workbook;                      // where its workbook was to go
  const ConversionResult* result = nullptr;  // its result; nullptr when it failed
  std::string failure;                       // "TypeName: message" when it failed
};

// Whether a statement needs someone to look at it: it failed, or a check of its figures failed,
// or part of its credit is not booked final (not_final), or it shows defaults payable
// (defaults_payable). Never throws.
bool needs_attention(const BatchEntry& entry);

// How a batch went.
struct BatchCounts {
  std::size_t converted = 0;  // with a result
  std::size_t failed = 0;     // without one
  std::size_t attention = 0;  // needs_attention, the failed ones included
};
BatchCounts count_batch(const std::vector<BatchEntry>& entries);

// Where the summary goes, settled before the batch starts.
struct SummaryPlan {
  std::string path;                      // as given
  std::shared_ptr<const SavePlan> save;  // the workbook writer's plan
};

/**
 * @brief Checks that the summary can be written at `path` and that it is none of the batch's
 *        files, before any statement is converted.
 *
 * @param path       The summary workbook to write.
 * @param statements The batch's statements; @param workbooks their workbooks.
 * @return The plan for write_summary. A new summary is made no more readable than the least
 *         readable statement (it names every client).
 * @throws InvalidOutputPath `path` is one of the statements or one of the workbooks (after
 *         resolving links and "..").
 * @throws WorkbookError     `path` cannot be written (see plan_save: a missing folder, a folder,
 *         a device, a read-only file).
 */
SummaryPlan plan_summary(const std::string& path, const std::vector<std::string>& statements,
                         const std::vector<std::string>& workbooks);

/**
 * @brief Writes the summary workbook of the entries where plan says (its sheets: see
 *        workbook/summary_book.h), a row per entry, sorted by the name of the assessee, then PAN,
 *        then assessment year (ignoring case; a failed statement, whose details are unknown,
 *        sorts first; ties keep the entries' order). Every figure is the one the statement's
 *        result holds: the credit unrounded, not_final's deposits, defaults_payable of its rows,
 *        its failed checks.
 *
 * @throws DiskFull, WorkbookError the summary could not be written; the file at its path is
 *         untouched then. std::bad_alloc.
 */
void write_summary(const SummaryPlan& plan, const std::vector<BatchEntry>& entries);

}  // namespace form26as
