/**
 * @file build_workbook.h
 *
 * @brief A statement's whole workbook, built from its part rows and header details, and saved.
 *
 * build_workbook() is what conversion calls once the pages are read: it asks the statement model
 * for records, tallies and labels, lays out and writes every sheet (libxlsxwriter) and saves the
 * file atomically. It decides nothing about statements itself.
 *
 * @code
 *     #include "workbook/build_workbook.h"
 *
 *     namespace fa = form26as;
 *
 *     fa::PartRows rows = ...;  // each part's raw rows, as the reader gathered them
 *     fa::Meta meta = ...;      // the header details of the first page
 *     try {
 *       fa::BuiltWorkbook built =
 *           fa::build_workbook(fa::NUMBERED, fa::memory_source(rows), meta, "out.xlsx");
 *       double credit = fa::credit_total(built.tally);  // statement/tally.h
 *     } catch (const fa::WorkbookError& e) {
 *       // nothing was written at out.xlsx; e.what() says why
 *     }
 * @endcode
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "books/books.h"
#include "reconcile/reconcile.h"
#include "statement/catalogue.h"
#include "statement/records.h"  // PartSource
#include "statement/tally.h"
#include "statement/types.h"
#include "statement/views.h"
#include "workbook/errors.h"  // WorkbookError, the one failure of this folder
#include "workbook/save.h"    // plan_save, to check the output path before a long run

namespace form26as {

// The books to reconcile the statement with (books/books.h). The pointers must stay valid for
// the call; nothing is copied.
struct ReconRequest {
  const Books* books = nullptr;                // required
  const std::vector<MapEntry>* map = nullptr;  // the party-to-TAN map; nullptr for none
  Paise tolerance = 100;                       // applied to every comparison, in paise
  // When set, the books may still be being read: called (on the matching's own thread, once the
  // statement's parts are tallied) before books and map are first looked at, it returns once
  // they are whole, or throws why they cannot be used. That failure then fails the build as any
  // other does (nothing saved), once the part sheets are written.
  std::function<void()> ready;
};

// What a built workbook holds besides its sheets.
struct BuiltWorkbook {
  Tally tally;                      // every part's counts, sums and checks
  std::vector<StatusTotal> status;  // the credit parts' deposits by booking status
  Checks checks;  // document's checks, then every part's (statement_checks), then the
                  // reconciliation's own when there is one
  std::optional<Reconciliation> reconciliation;  // only when one was asked for
};

/**
 * @brief Reads every part of `layout` from `source`, writes the workbook's sheets and saves it
 *        where `plan` says (save.h): written without a name, read back whole (every zip entry's
 *        size and CRC, every XML part well-formed to its end), then given the output's name.
 *
 * The sheets, each only when it has rows: Index (details, the credit, the booking status and the
 * checks), one sheet per part with transactions (in the layout's order), Consolidated (the nested
 * parts' parties), By Section (the credit parts' sums by section) and By Quarter (their parties'
 * deposits by quarter of the financial year in `meta`, financial_year_start; a statement without
 * a readable year puts every deposit under "Outside FY").
 *
 * @param layout   The statement's layout: which parts to read, in which order, and how.
 * @param source   Gives each part's raw rows (memory_source, or conversion's row store). Each part
 *                 is read up to three times (to tally it, gather its columns and add up its
 *                 sections and statuses; to write its sheet; to write its parties on the
 *                 Consolidated and, for a credit part, the By Quarter sheet).
 * @param meta     The header details (statement/details.h keys); missing ones stay blank.
 * @param plan     Where and how the workbook is saved (plan_save in save.h: the output checked,
 *                 a link resolved to its target, the mode to give the file).
 * @param document The checks made before the parts were read (the statement as a whole); the
 *                 Index sheet lists them with the parts' own.
 * @param legend   The statement's own legend of booking statuses (StatementHeader::legend): the
 *                 Index sheet explains the statuses by it, else by the layout's catalogue.
 * @param recon    The books to reconcile the credit parts with, or std::nullopt. With them, the
 *                 credit parts' transactions are gathered during the first reading of each part
 *                 (reconcile/reconcile.h), matched with the books once all parts are read, and
 *                 written on the sheets "Reconciliation" and "Reconciliation Lines" after By
 *                 Quarter and in a block of the Index sheet; the reconciliation's own checks join
 *                 the others. Without them every sheet is as it always was.
 * @return Every part's tally (counts, sums, checks; the summary and the credit come from it),
 *         the credit parts' deposits by booking status, and every check: `document`'s, then
 *         every part's (statement_checks), and the reconciliation when `recon` was given.
 *
 * @throws DiskFull (a WorkbookError) the disk fills up while the workbook is written; the old
 *         output stays as it was.
 * @throws WorkbookError a failed write, a workbook that does not read back whole, a text
 *         over 32,767 characters, a total beyond the range of a number, a sheet over 1,048,576
 *         rows, a source that gives fewer records on a later reading, or a library error.
 * @throws whatever `source` or its cursors throw, unchanged; std::bad_alloc.
 *
 * @note `source` must give the same rows at every reading of a part: fewer records fail
 *       (WorkbookError), any other difference goes unnoticed and writes sheets that disagree
 *       with the tally.
 * @note Nothing is left beside the output on failure, and an existing file there stays untouched
 * until the new one is complete.
 * @note Only counts and sums stay in memory and sheets go out in batches of rows, so a long
 *       statement needs no more memory than a short one; the time grows with the rows. A
 *       reconciliation keeps every credit transaction and books line in memory: linear in them.
 * @note Builds of different workbooks may run at once on different threads; `source` is used
 *       from the calling thread only. With `recon`, reconcile() runs on a second thread of its
 *       own while the part and party sheets are written: the books and the map it points to must
 *       not change until the build returns (or throws, which waits for that thread).
 */
BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const SavePlan& plan, const Checks& document = {},
                             const StatusLegend& legend = {},
                             const std::optional<ReconRequest>& recon = std::nullopt);

/**
 * @brief The same, with the plan made here by plan_save(`out_path`), whose failures it throws
 *        first (WorkbookError: the output cannot be written, or exists and is not a regular file).
 */
BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const std::string& out_path, const Checks& document = {},
                             const StatusLegend& legend = {},
                             const std::optional<ReconRequest>& recon = std::nullopt);

}  // namespace form26as
