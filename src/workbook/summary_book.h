/**
 * @file summary_book.h
 *
 * @brief The summary workbook of a batch of statements: a row per statement with its figures and
 *        how its conversion ended, and the rows that need attention on a sheet of their own.
 *
 * The rows come in as plain values, in the order they are to be shown; this file lays them out
 * and saves the workbook as every workbook is saved (plan_save, a nameless file, read back whole,
 * then linked into place).
 *
 * @code
 *     #include "workbook/summary_book.h"
 *
 *     namespace fa = form26as;
 *
 *     const fa::SavePlan plan = fa::plan_save("clients.xlsx");  // before the long work
 *     std::vector<fa::SummaryLine> lines = ...;               // one per statement
 *     fa::write_summary_book(lines, plan);                    // throws WorkbookError
 * @endcode
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "workbook/errors.h"  // WorkbookError, DiskFull
#include "workbook/save.h"    // plan_save, SavePlan

namespace form26as {

// One statement of the batch. The figures are empty (blank cells) for a statement that failed.
struct SummaryLine {
  std::string statement;                                   // the statement's file name
  std::string name, pan, financial_year, assessment_year;  // header details, "" when unknown
  std::string layout;                                      // "numbered", "lettered" or ""
  std::optional<double> credit;                            // the credit total, unrounded
  std::optional<double> not_final;                         // the credit not booked final
  std::optional<double> defaults;                          // the defaults payable
  std::optional<std::int64_t> checks_failed;               // the checks that failed
  std::string result;      // "Converted", or the failure as "TypeName: message"
  std::string workbook;    // the statement's workbook, as a path; "" for none
  bool attention = false;  // listed on the Attention sheet too
};

// The columns of both sheets, from A: Statement, Name of Assessee, PAN, Financial Year,
// Assessment Year, Layout, Credit, Not Final, Defaults, Checks Failed, Result, Workbook.
const std::vector<std::string>& summary_headers();

/**
 * @brief Writes the summary workbook where plan says: the sheet "Statements" with every line and
 *        the sheet "Attention" with the lines marked for it, each in the order given.
 *
 * Each sheet is a table as the statement workbooks' views are: a title row, a header row frozen
 * and filtered, a row per line and a TOTAL row with the sums of Credit, Not Final and Defaults
 * (their results stored), printed on A4 one page wide with the title and headers repeated. The
 * texts are written as text, whatever they look like. The Workbook cell links to the workbook:
 * relative to the summary's folder when the workbook lies in it or below it, absolute otherwise;
 * a link longer than a workbook allows (2,079 characters) is left out and the path stays as text.
 *
 * @param lines The statements, in the order to show them.
 * @param plan  Where and how the workbook is saved (plan_save).
 * @throws DiskFull (a WorkbookError) the disk filled up; WorkbookError a failed write, a text over
 *         32,767 characters, a workbook that does not read back whole. The file at the plan's
 *         path is untouched then, and nothing is left beside it.
 * @note Memory and time grow with the lines, linearly.
 */
void write_summary_book(const std::vector<SummaryLine>& lines, const SavePlan& plan);

}  // namespace form26as
