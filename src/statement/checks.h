// A statement checked against itself: every party row prints the totals of the transactions
// listed under it, every gross total row the totals of its parties, serial numbers run 1, 2, 3 …
// Mismatches are reported, never corrected: the workbook keeps what the statement printed.
// Nothing here throws but std::bad_alloc.
//
//   PartChecks c = start_part_checks(part, *layout.words);
//   for (each record the part's reader makes, with reader.parser.report_gross set)
//     check_record(c, made, reader.record, reader.parser);
//   finish_part_checks(c);   // c.checks now holds the part's checks
//
// tally_statement (tally.h) runs exactly this for every part; statement_checks gathers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "statement/catalogue.h"
#include "statement/part_parser.h"
#include "statement/types.h"

namespace form26as {

// One check that failed.
struct CheckFailure {
  std::string part = {};                // the part's id; empty for the document as a whole
  std::string party = {};               // the party's name; empty when the check concerns no party
  std::optional<std::int64_t> sr = {};  // the party's serial number, when it has one
  std::string what = {};  // what was compared: a column, "Sr. No. …", "transaction header …"
  std::optional<double> printed =
      {};                           // the figure the statement prints (a serial: the one printed)
  std::optional<double> read = {};  // the figure read (a serial: the one expected)
};

// The failures kept in full; beyond them only the count grows, so a statement whose every party
// fails still needs little memory.
inline constexpr std::size_t MAX_KEPT_FAILURES = 1000;

// The checks of a statement: how many were made, how many failed, the first failures.
struct Checks {
  std::size_t made = 0;
  std::size_t failed = 0;
  std::vector<CheckFailure> failures;  // at most MAX_KEPT_FAILURES, in the order found
};

// Counts one check; a failed one is kept while fewer than MAX_KEPT_FAILURES are. failure is
// ignored when passed.
void record_check(Checks& checks, bool passed, CheckFailure failure = {});

// Adds the checks of other to checks: the counts in full, the failures while fewer than
// MAX_KEPT_FAILURES are kept (so checks.failed may exceed checks.failures.size()).
void merge_checks(Checks& checks, const Checks& other);

// The check of the document as a whole: at least one part heading of its layout was found
// (headings_found from StatementHeader::headings). A failure names no part.
Checks check_document(std::size_t headings_found);

// "Checks: 12 passed" or "Checks: 2 of 12 failed" (counts in full, not only the kept failures).
std::string checks_line(const Checks& checks);

// One failure as a sentence: "Part I, party 2 ACME LTD: TDS Deposited printed 2430.00, read
// 0.00"; a failure of the document as a whole is its `what` alone, and one whose part is not a
// statement part's number or letter is named as given ("Reconciliation: …").
std::string describe(const CheckFailure& failure);

// The checks of one part, fed its records in order as they are read. An upper-level record is a
// party of a nested part, or a row of a two-level flat part's upper level (a financial year);
// the records under it are its lower rows (transactions, or TAN rows).
struct PartChecks {
  const PartSpec* part = nullptr;
  const ColumnWords* words = &PORTAL_WORDS;  // the layout's: which column names a party
  Checks checks;
  std::optional<Record> upper;  // the upper-level record being read
  // Its columns that its lower rows add up to (its column, theirs), and their sums so far.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<double> sums;
  // Serial numbers: the next one expected, and the first break, of the upper level and of the
  // lower rows under the current upper record.
  std::int64_t next_upper = 1;
  std::optional<CheckFailure> upper_break;
  std::int64_t next_lower = 1;
  std::optional<CheckFailure> lower_break;
  bool headers_checked = false;
  // The sums of the parties' "Total …" columns, for the gross total rows.
  std::vector<std::pair<std::string, double>> party_totals;
  // The pairing worked out for the last pair of headers seen (every party repeats the same).
  struct Pairing {
    std::vector<std::string> upper_cols, lower_cols;
    std::vector<std::pair<std::string, std::string>> pairs;  // upper column -> lower column
    std::vector<std::string> totals;                         // the upper "Total …" columns
  } pairing;
};

// Starts the checks of a part of a layout with the given column words. part and words must
// outlive the checks (the catalogue's entries do).
PartChecks start_part_checks(const PartSpec& part, const ColumnWords& words);

// Takes the part's next record: made as next_record gave it, the parser's headers as they stand
// after it. Feed every record, gross rows included, in order: a record left out shows as a
// failed total or a serial break.
void check_record(PartChecks& checks, Made made, const Record& record, const PartParser& parser);

// Ends the part: the last party's totals and the serials are checked. Call it once, after the
// last record.
void finish_part_checks(PartChecks& checks);

}  // namespace form26as
