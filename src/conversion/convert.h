// The one operation that runs a whole conversion, and the default output path. The window and
// the command line reach everything below through this folder only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/failures.h"  // the failures convert throws, for callers to catch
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
};

// Called from the converting thread, once per page read: pages read so far, page count.
using Progress = std::function<void(int pages_read, int page_count)>;

// Reads the statement at inp, writes its workbook to out and gives what it holds. The password
// is used only when the statement asks for one. While the pages are read, their rows wait in
// unnamed temporary files in out's folder, and so does the workbook until it is read back whole,
// so the folder needs room for about seven times the statement's size; the workbook appears at
// out only then (an existing file there stays untouched on failure; a link there is written
// through), made no more readable than the statement, and nothing else is left behind.
//
// Throws, each with a message for people (failure_text):
//   InvalidOutputPath  out is the statement itself;
//   WorkbookError      out cannot be written (checked before any reading: also an existing out
//                      that is not a regular file), or the workbook cannot be built or saved (a
//                      text or sheet beyond the format's limits, a failed write);
//   DiskFull           (a WorkbookError) no room left for the workbook; says the room needed;
//   TemporaryFileError the folder refuses the temporary files of the rows, runs out of room for
//                      them, or they cannot be written or read back (an I/O error);
//   UnreadableFile, NotAPdf, DamagedPdf, NoPages  the statement cannot be read;
//   PasswordRequired, WrongPassword  the statement is encrypted: ask for its password and call
//                      again;
//   std::bad_alloc     memory ran out;
// and whatever progress throws, which ends the conversion.
//
// Thread safety: conversions of different statements may run at once on different threads.
// progress runs on the calling thread.
ConversionResult convert(const std::string& inp, const std::string& out,
                         const std::optional<std::string>& password = std::nullopt,
                         const Progress& progress = {});

// The input path with a final ".pdf" (any case) removed and "_26AS.xlsx" appended.
std::string default_out(const std::string& inp);

}  // namespace form26as
