// The views practitioners reconcile with, worked out from the credit parts' transactions: the
// figures by section and quarter, each party's deposits by quarter, and the credit by booking
// status. Only sums are kept (a row per part and section, a row per status letter); a party's
// quarters are read one party at a time, so memory stays flat in the statement's length.
// Nothing here throws but std::bad_alloc and what a row source throws.
//
//   ViewTally views = start_views(layout, financial_year_start(meta));
//   tally_statement(layout, source, [&](std::size_t k, const Record& txn) {
//     add_transaction(views, k, txn);
//   });
//   for (const SectionRow& row : section_rows(views)) show(row);
//   for (const StatusTotal& s : status_totals(views, legend)) show(s.status, s.meaning);
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "statement/catalogue.h"
#include "statement/quarters.h"
#include "statement/records.h"
#include "statement/types.h"

namespace form26as {

// The booking status that counts as final.
inline constexpr std::string_view FINAL_STATUS = "F";

// Deposited amounts split by quarter, with their sum and the part not booked final.
struct QuarterSplit {
  std::array<double, QUARTER_SLOTS> quarters{};  // by Quarter: q1 … q4, outside
  double deposited = 0.0;                        // the sum of the slots
  double not_final = 0.0;                        // deposited under a status other than "F"
};

// Where a transaction record keeps the figures the views read, found from its column headers
// (label_key: lower case, without spaces or footnote marks) by the starts the layout's
// ColumnWords give: for each figure the first header that starts with one of them; the date
// from ColumnWords::date, else ColumnWords::deposit_date. Reused from one record to the next
// while the headers stay the same, so each transaction costs a comparison of its keys, not a
// search. Start with an empty one per part; never share one between parts read side by side.
struct FigureColumns {
  std::vector<std::string> keys;  // the headers the positions were found for
  std::optional<std::size_t> section, date, status, amount, tax, deposited;  // entry positions
};

// A credit part's transaction as the views see it.
struct TransactionFigures {
  std::optional<std::string> section;  // the Section cell as printed; nullopt without the column
  Quarter quarter = Quarter::outside;  // of its Transaction Date, else its Date of Deposit
  std::string status;                  // the booking status as printed, trimmed ("" when none)
  double amount = 0.0, tax = 0.0, deposited = 0.0;  // 0 when the cell is missing or no number
};

// The figures of one transaction record, its columns found by words; columns is the cache of the
// part being read (updated when the record's headers differ from the last ones).
TransactionFigures transaction_figures(FigureColumns& columns, const Record& txn,
                                       const ColumnWords& words, std::optional<int> fy_start);

// Adds a transaction's deposited amount to a split: to its quarter's slot, the sum, and the part
// not final when its status is anything but FINAL_STATUS (an empty status included).
void add_to_split(QuarterSplit& split, const TransactionFigures& txn);

// One row of the By Section view: a part and a section.
struct SectionRow {
  const PartSpec* part = nullptr;
  std::string section;
  std::int64_t transactions = 0;
  double amount = 0.0, tax = 0.0;
  QuarterSplit split;
};

// The credit parts' transactions under one booking status.
struct StatusTotal {
  std::string status;  // the letter as printed ("F", "U", …; "" when none was printed)
  std::int64_t transactions = 0;
  double deposited = 0.0;
  std::string meaning = {};  // status_meaning of the letter; set by status_totals
};

// The sums of the views, built transaction by transaction in the layout's part order.
struct ViewTally {
  const Layout* layout = &NUMBERED;
  std::optional<int> fy_start;
  std::vector<FigureColumns> columns;                                  // per part of the layout
  std::map<std::pair<std::size_t, std::string>, SectionRow> sections;  // (part index, section)
  std::map<std::string, StatusTotal> status;
};

// Empty sums for a statement of the layout whose financial year starts in fy_start (nullopt: every
// deposit falls outside the year). The layout must outlive the tally.
ViewTally start_views(const Layout& layout, std::optional<int> fy_start);

// Adds a transaction of the part at index part in layout.parts; transactions of parts that are
// not credit parts, and indexes outside the layout, are ignored. A transaction without a section
// column counts under its status but in no section row.
void add_transaction(ViewTally& views, std::size_t part, const Record& txn);

// The By Section rows: parts in the layout's order, sections in code order (section_less).
std::vector<SectionRow> section_rows(const ViewTally& views);

// The booking-status totals in the order of their letters, each with its meaning from the
// statement's own legend (printed; empty when it prints none) or the layout's catalogue.
std::vector<StatusTotal> status_totals(const ViewTally& views, const StatusLegend& printed);

// Whether section a comes before b as codes: runs of digits compare by their value, other text
// by its characters, so "192" < "194A" < "194C" < "1941" and "206C" < "206CL".
bool section_less(std::string_view a, std::string_view b);

// What an empty booking status is called.
inline constexpr std::string_view NO_STATUS = "None printed";

// What a booking status letter means: as the statement's legend (printed) explains it when it
// lists the letter, else as the layout's catalogue (Layout::statuses) does; NO_STATUS for an empty
// status; empty for a letter neither knows. Which statuses count as final does not depend on
// this: only FINAL_STATUS does.
std::string status_meaning(std::string_view status, const StatusLegend& printed,
                           const Layout& layout);

// The credit not booked final: the transactions and deposited amount of every status but
// FINAL_STATUS, the empty status included.
struct NotFinal {
  std::int64_t transactions = 0;
  double deposited = 0.0;
};
NotFinal not_final(const std::vector<StatusTotal>& status);

// A party of a credit part with its own transactions' deposits by quarter.
struct PartyQuarters {
  PartyLine party;
  QuarterSplit split;
};

// A reading of a credit part's parties, each with the quarters of the transactions listed under
// it; transactions before the first party are not counted.
struct PartyQuarterReader {
  RecordReader reader;
  const ColumnWords* words = &PORTAL_WORDS;
  FigureColumns columns;
  std::optional<int> fy_start;
  std::optional<PartyLine> pending;  // the party read ahead, whose transactions come next
  QuarterSplit split;                // of the pending party's transactions so far
  bool done = false;
};

// A reading at the first row of a part of layout (see read_records); the quarters are those of
// the financial year starting in fy_start.
PartyQuarterReader read_party_quarters(const PartSource& source, const Layout& layout,
                                       const PartSpec& part, std::optional<int> fy_start);

// Reads on to the end of the next party's transactions and leaves it in out; false once the part
// has no more parties (out is then unchanged). The parties come in the order read_records gives
// them, so the n-th call matches the n-th party of any other reading. Throws what the source
// throws.
bool next_party_quarters(PartyQuarterReader& reader, PartyQuarters& out);

}  // namespace form26as
