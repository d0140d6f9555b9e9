// The views practitioners reconcile with, worked out from the credit parts' transactions: the
// figures by section and quarter, each party's deposits by quarter, and the credit by booking
// status. Only sums are kept (a row per part and section, a row per status letter); a party's
// quarters are read one party at a time, so memory stays flat in the statement's length.
// Nothing here throws but std::bad_alloc and what a row source throws.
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
// (lower case, without spaces or footnote marks): "section…"; "transactiondate", else
// "dateofdeposit"; "statusofbooking…"; "amountpaid…"; "taxdeducted…" or "taxcollected…";
// "tdsdeposited…" or "tcsdeposited…". Reused from one record to the next while the headers stay
// the same, so each transaction costs a comparison of its keys, not a search.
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

// The figures of one transaction record; columns is the cache of the part being read.
TransactionFigures transaction_figures(FigureColumns& columns, const Record& txn,
                                       std::optional<int> fy_start);

// Adds a transaction's deposited amount to a split.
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
};

// The sums of the views, built transaction by transaction in the layout's part order.
struct ViewTally {
  const Layout* layout = &NUMBERED;
  std::optional<int> fy_start;
  std::vector<FigureColumns> columns;                                  // per part of the layout
  std::map<std::pair<std::size_t, std::string>, SectionRow> sections;  // (part index, section)
  std::map<std::string, StatusTotal> status;
};

// Empty sums for a statement of the layout whose financial year starts in fy_start.
ViewTally start_views(const Layout& layout, std::optional<int> fy_start);

// Adds a transaction of the part at index part in layout.parts; transactions of parts that are
// not credit parts are ignored.
void add_transaction(ViewTally& views, std::size_t part, const Record& txn);

// The By Section rows: parts in the layout's order, sections in code order (section_less).
std::vector<SectionRow> section_rows(const ViewTally& views);

// The booking-status totals in the order of their letters.
std::vector<StatusTotal> status_totals(const ViewTally& views);

// Whether section a comes before b as codes: runs of digits compare by their value, other text
// by its characters, so "192" < "194A" < "194C" < "1941" and "206C" < "206CL".
bool section_less(std::string_view a, std::string_view b);

// What a booking status letter means: "Final", "Overbooked", "Provisional", "Unmatched", and
// "None printed" for an empty status; empty for any other letter.
std::string_view status_meaning(std::string_view status);

// The credit not booked final: the transactions and deposited amount of every status but "F".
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
  FigureColumns columns;
  std::optional<int> fy_start;
  std::optional<PartyLine> pending;  // the party read ahead, whose transactions come next
  QuarterSplit split;                // of the pending party's transactions so far
  bool done = false;
};

// A reading at the first row of a part (see read_records).
PartyQuarterReader read_party_quarters(const PartSource& source, const PartSpec& part,
                                       std::optional<int> fy_start);

// Reads on to the end of the next party's transactions and leaves it in out; false once the part
// has no more parties. Throws what the source throws.
bool next_party_quarters(PartyQuarterReader& reader, PartyQuarters& out);

}  // namespace form26as
