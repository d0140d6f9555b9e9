/**
 * @file reconcile.h
 *
 * @brief The statement reconciled with the books: the credit parts' transactions beside the tax
 *        the firm booked, deductor by deductor and quarter by quarter.
 *
 * The workbook feeds the credit parts' transactions in as it reads them (add_statement_line),
 * then reconcile() matches them with the books lines and gives every line's result, a row per
 * deductor, the totals per side and result, and its own checks. Deterministic: the order of
 * either side's lines changes nothing but which of two identical lines is which. Money is exact
 * paise throughout; a caller shows it as rupees with two decimals.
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
  std::string tan;           // its party's TAN or PAN, trimmed, ASCII upper case ("" when none)
  std::string name;          // its party's name as printed
  std::optional<Date> date;  // its Transaction Date, else its Date of Deposit; nullopt: neither
  Quarter quarter = Quarter::outside;  // as the By Quarter sheet counts it
  std::string section;                 // as printed, trimmed
  std::optional<Paise> amount;         // Amount Paid / Credited; nullopt without a number
  Paise tax = 0;       // TDS / TCS Deposited: the figure that becomes credit (0 without a number)
  std::string status;  // booking status as printed
  std::string source;  // "Part I, party 3, Sr. No. 2" (a flat part: "Part X, Sr. No. 2")
  // Its place in the statement, which orders matching: the part's index in the layout, then the
  // party's and its own printed serial numbers (0 where not a whole number).
  std::size_t part = 0;
  std::int64_t party_sr = 0, sr = 0;
};

// The statement's side, gathered transaction by transaction.
struct StatementSide {
  const Layout* layout = &NUMBERED;
  std::optional<int> fy_start;
  std::vector<FigureColumns> columns;  // per part of the layout
  std::vector<StatementLine> lines;
  // The credit parts' deposited sum as the views read it (each transaction's TDS / TCS Deposited
  // as a number, rounded to the paisa): the self-check's figure, read apart from the lines.
  Paise deposited = 0;
};

// An empty side for a statement of the layout whose financial year starts in April of fy_start
// (nullopt: every line falls outside the year). The layout must outlive the side. Throws only
// std::bad_alloc.
StatementSide start_statement_side(const Layout& layout, std::optional<int> fy_start);

// Adds a transaction of the part at index part of layout.parts, as the workbook reads it; the
// transactions of parts that are not credit parts, and indexes outside the layout, are ignored.
// The party is the transaction's PartyContext in a nested part, the row's own name and TAN / PAN
// columns in a flat one. Amounts are read from the printed text to the paisa, never through a
// double. Feed a part's transactions in order (the column positions are kept between them, as
// transaction_figures does). Throws only std::bad_alloc.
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
inline constexpr std::size_t LINE_RESULTS = 10;

// "Matched", "Matched, other quarter", "Matched in total", "Differs", "Only in statement", "Only
// in books", "Reversed", "Ambiguous party", "Party not found", "Unreadable".
std::string_view result_text(LineResult r);

// One row of the Reconciliation Lines sheet.
struct LineOutcome {
  Side side = Side::statement;
  std::string tan;   // the statement's; a books line's own, mapped or found by name ("" if none)
  std::string name;  // the statement's deductor name, or the books' party as written
  std::optional<Date> date;
  Quarter quarter = Quarter::outside;  // a books line's in the statement's financial year
  std::string section;
  std::optional<Paise> amount;
  Paise tax = 0;       // an unreadable books line's 0 when its tax is unreadable
  std::string status;  // booking status (statement side only)
  LineResult result = LineResult::matched;
  // Shared by the lines matched together: a pair matched one to one (either quarter), a pair
  // reversed, every line of a (TAN, quarter) matched in total. nullopt for the others. Numbered
  // 1, 2, 3 … in the order of `Reconciliation::lines`.
  std::optional<std::size_t> match;
  std::string source;                   // "Part I, party 3, Sr. No. 2" or "books.xlsx row 14"
  std::vector<std::string> candidates;  // an ambiguous party's candidate TANs, sorted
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
// "Ambiguous party", "Party not found", "Only in statement", "Only in books", "Short in
// statement", "Excess in statement", "Matched", "Matched, other quarter".
std::string_view status_text(DeductorStatus s);

// One row of the Reconciliation sheet: a TAN of either side, or a books party without deductor.
struct DeductorRow {
  std::string tan;       // "" for a party without deductor
  std::string deductor;  // the name the statement prints for it (its first line's); "" if none
  std::string party;     // the books' party name (its first line's by row that has one)
  // How its books lines were tied to the TAN; with lines tied in several ways, the weakest
  // (name, then map, then TAN), so that a row resting on a guess by name says so. none: no books
  // line, or a party without deductor.
  FoundBy found_by = FoundBy::none;
  Paise statement = 0, books = 0, difference = 0;  // difference = statement - books
  std::array<Paise, QUARTER_SLOTS> quarters{};     // the difference per quarter slot
  Paise not_final = 0;                             // statement tax not booked final
  DeductorStatus status = DeductorStatus::matched;
  std::vector<std::string> candidates;  // an ambiguous party's candidate TANs, sorted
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
  SideTotal statement, books;  // every line of each side (the books' unreadable ones included)
  std::vector<ResultTotal> results;  // LineResult order, only results that have lines
  // Every TAN of either side in text order, then every books party without a deductor in the
  // order of its normalised name (lines with the same normalised name are one party).
  std::vector<DeductorRow> deductors;
  // Every line of either side, in content order: the deductors' order (unreadable books lines
  // last, by row); within a deductor, by the lines matched together, each group placed by its
  // lead line (its first statement line, else its first books line), and groups by their lead's
  // date (undated last), side and place; in a group the statement's lines, then the books'.
  // Unmatched lines are groups of one. So a match's sides stand together, and shuffling either
  // side gives the same list.
  std::vector<LineOutcome> lines;
  Checks checks;  // the reconciliation's own checks (part "Reconciliation")
};

// The part name the reconciliation's checks carry.
inline constexpr std::string_view CHECKS_PART = "Reconciliation";

// Matches the statement's side with the books: every books line gets its deductor (its own TAN
// or PAN, else the map, else the statement's deductors by name), then reversals cancel on each
// side, lines match one to one in the same quarter, then in another, and what is left is
// compared per TAN and quarter by its sums. tolerance (paise, 0 or more) applies to every
// comparison but the reversals, which are exact. Unreadable books lines (a problem, no date or
// no tax) take no part; each fails one of the checks. map entries without a TAN are ignored; a
// name the map gives several TANs is an ambiguous party. Deterministic: the order of either
// side's lines changes nothing but which of two identical lines is which.
// Throws nothing but std::bad_alloc. O(n log n) in the lines; a statement line's search also
// passes over the dates of its (TAN, quarter) that hold no tax within tolerance (at most the
// quarter's days).
Reconciliation reconcile(StatementSide statement, const Books& books,
                         const std::vector<MapEntry>& map, Paise tolerance);

// How a name is compared, in this order: case folded (full lower-casing, every script); a
// leading "m/s", "m/s." (followed by anything), "messrs" or "messrs." (followed by no letter or
// digit) dropped; "&" as " and "; every character that is neither a letter, a digit (any script)
// nor a combining mark as a space; the words "pvt", "ltd", "co", "corp" and "corpn" spelled out
// ("private", "limited", "company", "corporation"); white space collapsed and trimmed.
// "M/s. ABC Pvt. Ltd." and "abc private limited" both give "abc private limited". Throws only
// std::bad_alloc.
std::string normalise_name(std::string_view name);

}  // namespace form26as
