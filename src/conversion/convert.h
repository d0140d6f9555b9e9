/**
 * @file convert.h
 *
 * @brief The one door of the window and the command line: a statement PDF in, a workbook out.
 *
 * convert() reads a statement, writes its workbook and gives what a person is shown of it (the
 * header details, a row per part, the credit, the checks, the booking status). The programs reach
 * the reader, the workbook writer and the PDF layer only through it, and every failure it throws
 * is one of conversion/failures.h, worded for people ("TypeName: message", see failure_text).
 *
 * @code
 *     #include "conversion/convert.h"
 *
 *     namespace fa = form26as;
 *
 *     fa::clean_up_on_signals();  // conversion/cleanup.h: once, at the program's start
 *     std::string out = fa::default_out("26AS.pdf");  // "26AS_26AS.xlsx"
 *     try {
 *       fa::ConversionResult r = fa::convert("26AS.pdf", out, std::nullopt,
 *                                            [](int read, int count) { show(read, count); });
 *       for (const fa::SummaryRow& row : r.rows) list(row);
 *     } catch (const fa::PasswordRequired&) {
 *       // ask for the password and call convert again with it
 *     } catch (const std::exception& e) {
 *       std::fprintf(stderr, "%s\n", fa::failure_text(e).c_str());
 *     }
 * @endcode
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/books_request.h"  // BooksRequest, parse_tolerance
#include "conversion/failures.h"       // the failures convert throws, for callers to catch
#include "reconcile/reconcile.h"
#include "statement/catalogue.h"
#include "statement/checks.h"
#include "statement/summary.h"
#include "statement/types.h"
#include "statement/views.h"

namespace form26as {

// What a converted statement shows a person.
struct ConversionResult {
  const Layout* layout = &NUMBERED;  // the statement's layout: its parts and credit labels
  Meta meta;                         // the assessee's header details
  std::vector<SummaryRow> rows;      // one per part with records, in the layout's order
  double credit = 0.0;               // the credit total, unrounded (the Index sheet rounds it)
  Checks checks;                     // the statement checked against its own totals
  // The credit parts' deposits by booking status, letters in order (not_final() sums the ones
  // not yet final, which may be refused on filing).
  std::vector<StatusTotal> status;
  // The statement reconciled with the books; only when books were given. Its checks are also
  // in `checks`.
  std::optional<Reconciliation> reconciliation;
};

// Called from the converting thread, once per page read: pages read so far, page count.
using Progress = std::function<void(int pages_read, int page_count)>;

/**
 * @brief Reads the statement at `inp`, writes its workbook to `out` and gives what it holds.
 *
 * While the pages are read, their rows wait in unnamed temporary files in out's folder; the
 * workbook is then built from them, also without a name, read back whole, and appears at `out`
 * only once complete, made no more readable than the statement.
 *
 * @param inp      The statement PDF, as a UTF-8 path.
 * @param out      Where the workbook goes (default_out gives the usual name). An existing file
 *                 there is replaced only by a complete workbook and keeps its mode (and owner
 *                 where permitted); a link there is written through to its target.
 * @param password Used only when the statement asks for one; std::nullopt for none.
 * @param progress Called as progress(pages_read, page_count) once per page read, on the
 *                 calling thread; may be empty.
 * @param books    The books to reconcile the statement with, or std::nullopt. They are read (and
 *                 their map) on a second thread once the statement's pages are read, while its
 *                 parts are tallied, and waited for before the matching: books that cannot be
 *                 used fail the run (their failure goes before any of the statement's) with
 *                 `out` untouched. With them
 *                 the workbook gets the sheets "Reconciliation" and "Reconciliation Lines" and an
 *                 Index block, and the result its `reconciliation`.
 * @return The layout, the header details, one summary row per part with records (in the
 *         layout's order), the credit total unrounded, the checks of the statement against its
 *         own totals, and the credit parts' deposits by booking status.
 *
 * @throws InvalidOutputPath  `out` is the statement itself (after resolving links).
 * @throws WorkbookError      `out` cannot be written (checked before any reading: also an
 *                            existing `out` that is not a regular file, such as a device or a
 *                            named pipe), or the workbook cannot be built or saved (a text or
 *                            sheet beyond the format's limits, a failed write).
 * @throws DiskFull           (a WorkbookError) no room left for the workbook; says the room
 *                            needed.
 * @throws TemporaryFileError the folder refuses the temporary files of the rows, runs out of room
 *                            for them, or they cannot be written or read back (an I/O error).
 * @throws UnreadableFile     `inp` is not a regular file (a folder, a named pipe, a device, a
 *                            socket; a link to a regular file is fine), checked before opening.
 * @throws UnreadableFile, NotAPdf, DamagedPdf, NoPages  the statement cannot be read.
 * @throws PasswordRequired, WrongPassword  the statement is encrypted: ask for its password and
 *                            call again.
 * @throws BooksFileError     (books/books.h) the books file or its map cannot be used: missing,
 *                            empty, binary, corrupt, protected, no header row with the columns
 *                            needed, no such sheet. The message names the file (and row).
 * @throws BadColumnNames     `books->columns` cannot be read.
 * @throws std::bad_alloc when memory runs out; whatever `progress` throws, which ends the
 *         conversion.
 *
 * @note Every failure leaves `out` as it was and removes the temporary files; each carries the
 *       one text to show (failure_text). A file without any part heading is not a failure: it
 *       gives a workbook with no part sheets and a failed check, so show `checks` with `rows`.
 * @note out's folder needs room for about seven times the statement's size while it runs.
 * @note The call blocks until the workbook is saved: keep it off a window's event thread.
 *       Conversions of different statements may run at once on different threads; two to the
 *       same `out` leave whichever finished last.
 * @note A program that can be interrupted calls clean_up_on_signals() (conversion/cleanup.h)
 *       before its first conversion, or the temporary files of a run cut short stay behind.
 */
ConversionResult convert(const std::string& inp, const std::string& out,
                         const std::optional<std::string>& password = std::nullopt,
                         const Progress& progress = {},
                         const std::optional<BooksRequest>& books = std::nullopt);

/**
 * @brief The usual workbook path of a statement: `inp` with a final ".pdf" (any case) removed and
 *        "_26AS.xlsx" appended ("26AS.PDF" gives "26AS_26AS.xlsx", "notes" "notes_26AS.xlsx").
 *
 * Pure text: it neither looks at the file system nor throws (but std::bad_alloc). The path it
 * gives may name an existing file, which convert() would replace: ask before overwriting.
 */
std::string default_out(const std::string& inp);

}  // namespace form26as
