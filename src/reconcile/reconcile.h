/**
 * @file reconcile.h
 *
 * @brief The statement reconciled with the books: the credit parts' transactions beside the tax
 *        the firm booked, deductor by deductor and quarter by quarter.
 *
 * The workbook feeds the credit parts' transactions in as it reads them (add_statement_line),
 * then reconcile() matches them with the books lines and gives every line's result, a row per
 * deductor, the totals per side and result, and its own checks. Deterministic: the order of
 * either side's lines changes nothing but which of two identical lines is which.
 *
 * @code
 *     fa::StatementSide side = fa::start_statement_side(layout, fa::financial_year_start(meta));
 *     // for every transaction of every part, as the workbook reads them:
 *     fa::add_statement_line(side, part_index, txn);
 *     fa::Reconciliation r = fa::reconcile(std::move(side), books, map, 100);
 * @endcode
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/books.h"
#include "statement/catalogue.h"
#include "statement/checks.h"
#include "statement/quarters.h"
#include "statement/types.h"
#include "statement/views.h"

namespace form26as {

// A transaction of a credit part, as the reconciliation sees it.
struct StatementLine {
  std::string tan;             // its party's TAN or PAN ("" when none is printed)
  std::string name;            // its party's name
  std::optional<Date> date;    // its Transaction Date, else its Date of Deposit
  Quarter quarter = Quarter::outside;
  std::string section;
  std::optional<Paise> amount;
  Paise tax = 0;               // TDS / TCS Deposited: the figure that becomes credit
  std::string status;          // booking status as printed
  std::string source;          // "Part I, party 3, Sr. No. 2"
};

// The statement's side, gathered transaction by transaction.
struct StatementSide {
  const Layout* layout = &NUMBERED;
  std::optional<int> fy_start;
  std::vector<FigureColumns> columns;  // per part of the layout
  std::vector<StatementLine> lines;
  Paise deposited = 0;                 // the credit parts' deposited sum, for the self-check
};

StatementSide start_statement_side(const Layout& layout, std::optional<int> fy_start);

// Adds a transaction of the part at index part of layout.parts; other parts' are ignored.
void add_statement_line(StatementSide& side, std::size_t part, const Record& txn);

enum class Side { statement, books };

// A line's result, in the order the totals list them.
enum class LineResult {
  matched,
  matched_other_quarter,
  matched_in_total,
  differs,
  only_in_statement,
  only_in_books,
  reversed,
  ambiguous_party,
  party_not_found,
  unreadable,
};
std::string_view result_text(LineResult r);  // "Matched", "Matched, other quarter", …

// One row of the Reconciliation Lines sheet.
struct LineOutcome {
  Side side = Side::statement;
  std::string tan;
  std::string name;
  std::optional<Date> date;
  Quarter quarter = Quarter::outside;
  std::string section;
  std::optional<Paise> amount;
  Paise tax = 0;
  std::string status;                   // booking status (statement side only)
  LineResult result = LineResult::matched;
  std::optional<std::size_t> match;     // shared by lines matched or reversed together
  std::string source;                   // "Part I, party 3, Sr. No. 2" or "books.xlsx row 14"
  std::vector<std::string> candidates;  // an ambiguous party's candidate TANs
};

enum class FoundBy { tan, map, name, none };
std::string_view found_by_text(FoundBy f);  // "TAN", "map", "name", "-"

enum class DeductorStatus {
  ambiguous_party,
  party_not_found,
  only_in_statement,
  only_in_books,
  short_in_statement,
  excess_in_statement,
  matched,
  matched_other_quarter,
};
std::string_view status_text(DeductorStatus s);  // "Ambiguous party", …

// One row of the Reconciliation sheet: a TAN of either side, or a books party without deductor.
struct DeductorRow {
  std::string tan;
  std::string deductor;  // the name the statement prints for it
  std::string party;     // the books' party name
  FoundBy found_by = FoundBy::none;
  Paise statement = 0, books = 0, difference = 0;  // difference = statement - books
  std::array<Paise, QUARTER_SLOTS> quarters{};     // the difference per quarter slot
  Paise not_final = 0;                             // statement tax not booked final
  DeductorStatus status = DeductorStatus::matched;
  std::vector<std::string> candidates;
};

struct SideTotal {
  std::int64_t lines = 0;
  Paise tax = 0;
};

struct ResultTotal {
  LineResult result = LineResult::matched;
  SideTotal statement, books;
};

struct Reconciliation {
  std::string books_file;  // as given
  Paise tolerance = 100;
  std::size_t skipped_rows = 0;
  SideTotal statement, books;
  std::vector<ResultTotal> results;     // LineResult order, only results that have lines
  std::vector<DeductorRow> deductors;   // TANs in order, then parties without deductor
  std::vector<LineOutcome> lines;       // every line of either side, in a content order
  Checks checks;                        // the reconciliation's own checks
};

// Matches the statement's side with the books (tolerance in paise, applied to every comparison).
// Throws nothing but std::bad_alloc. O(n log n) in the lines.
Reconciliation reconcile(StatementSide statement, const Books& books,
                         const std::vector<MapEntry>& map, Paise tolerance);

// How a name is compared: case folded, "M/s" dropped, "&" as "and", other signs as spaces,
// "pvt", "ltd", "co", "corp", "corpn" spelled out, white space collapsed.
std::string normalise_name(std::string_view name);

}  // namespace form26as
