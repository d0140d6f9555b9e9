// The catalogue of a statement's parts, as data: their order, descriptions and natures, how each
// part's table is read and totalled, which parts make up the tax credit, the words that find its
// columns and what its booking statuses mean. A layout of the statement is one catalogue; every
// stage walks the parts in a catalogue's order and asks it what a part is, so a new layout is a
// new catalogue (built with with_credit_labels, added to LAYOUTS), not new code. Everything here
// is constant data and pure functions: safe on any thread, nothing throws but std::bad_alloc.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace form26as {

// How a part's table is read.
enum class Reading {
  nested,   // party header, party row, transaction header, transactions, again for the next party
  flat,     // one header row, then one record per row (a header that names a party is skipped)
  listing,  // flat, but a row whose first cell is "Sr. No." is the header even when it names
            // someone
};

// What the on-screen summary shows as a part's total.
enum class SummaryTotal {
  deposited,  // the sum of its parties' deposited totals
  defaults,   // its "Total Default" over the rows of its upper level (see PartSpec::nested_by)
  total_tax,  // the sum over its records of their first "Total Tax" value that is a plain number
  none,       // no total (shown as "-")
};

// Which of a party's amounts (see PartyAmount) its transactions list one by one, each in a column
// of the transaction header that pairs with the party's column.
struct Itemized {
  bool amount = false;
  bool tax = false;
  bool deposited = false;
};

// One part of a statement.
struct PartSpec {
  std::string_view id = {};  // "I", "VI", …: its sheet (sheet_name), Index and summary rows
  std::string_view description = {};  // shown to people exactly as written
  std::optional<std::string_view> nature =
      std::nullopt;  // "Credit", "Default payable", …; none for most
  Reading reading = Reading::nested;
  SummaryTotal total = SummaryTotal::deposited;
  // A flat part nested in two levels (financial year, then TAN under it) names the column that
  // only its upper-level rows fill; totals add those rows only, so that no amount counts twice.
  // Empty for a part without levels.
  std::string_view nested_by = {};
  Itemized itemized = {};  // a nested part's amounts its transaction header must hold
};

// The nature that counts towards the tax credit.
inline constexpr std::string_view CREDIT = "Credit";

// The nature of the parts that list what the assessee still owes for defaults.
inline constexpr std::string_view DEFAULT_PAYABLE = "Default payable";

// The words by which a layout's column headers are found. Party columns are found as pick finds
// them (the first header that holds a keyword, ignoring case); the views' transaction columns by
// the start of their label_key (lower case, without whitespace or footnote marks): the first
// header that starts with any of a figure's words.
struct ColumnWords {
  std::span<const std::string_view> name;             // the party's name: "Name of"
  std::span<const std::string_view> tan_pan;          // its TAN or PAN
  std::span<const std::string_view> acknowledgement;  // its acknowledgement number
  std::span<const std::string_view> amount;           // PartyAmount::amount: "Total Amount", …
  std::span<const std::string_view> tax;              // PartyAmount::tax: "Total Tax"
  std::span<const std::string_view> deposited;        // PartyAmount::deposited: "Total TDS", …
  std::span<const std::string_view> section;          // a transaction's section: "section"
  std::span<const std::string_view> date;             // its date: "transactiondate"
  std::span<const std::string_view> deposit_date;     // the date taken without one: "dateofdeposit"
  std::span<const std::string_view> status;           // its booking status: "statusofbooking"
  std::span<const std::string_view> paid;             // the amount paid: "amountpaid"
  std::span<const std::string_view> deducted;         // the tax: "taxdeducted", "taxcollected"
  std::span<const std::string_view> deposited_txn;    // its deposit: "tdsdeposited", …
};

// The column words of the statements the tax portal prints, both layouts.
extern const ColumnWords PORTAL_WORDS;

// A booking status letter and what it means, as a statement's legend lists it.
struct StatusMeaning {
  std::string_view letter;   // "F"
  std::string_view meaning;  // "Final"
};

// A layout of the statement: its parts in order, how its headings and columns read, and the
// credit labels that follow from its credit parts.
struct Layout {
  std::string_view name;            // "numbered"
  std::string_view title_prefix;    // a part sheet's title before the id: "PART-"
  std::span<const PartSpec> parts;  // in the order every consumer walks them
  // The id of the part a trimmed line starts, or nullopt when the line is no heading.
  std::optional<std::string> (*heading)(std::string_view line) = nullptr;
  const ColumnWords* words = &PORTAL_WORDS;
  // What the booking status letters mean when a statement prints no legend of its own.
  std::span<const StatusMeaning> statuses = {};
  // Filled by with_credit_labels from the credit parts (is_credit), in the layout's order:
  std::string credit_heading = {};  // Index sheet: "TOTAL TAX CREDIT (Parts I + IV + VI)"
  std::string credit_label = {};    // the window's label: "Total Tax Credit (I + IV + VI):"
  std::string credit_short = {};    // messages and reports: "Total Tax Credit (I+IV+VI):"
};

// The layout with its three credit labels worked out from its credit parts' ids. Build every
// layout through it, so that a part that is made credit (or stops being credit) is named in them.
//
//   const Layout MINE = with_credit_labels({.name = "mine", .title_prefix = "SCHEDULE ",
//                                           .parts = MINE_PARTS, .heading = mine_heading});
Layout with_credit_labels(Layout layout);

// The statements of assessment year 2023-24 on, parts numbered I to X.
extern const Layout NUMBERED;

// The older statements, up to assessment year 2022-23: parts lettered A to H.
extern const Layout LETTERED;

// Every layout the reader knows, in the order their heading rules are tried: a line that is a
// heading of several layouts counts for the first of them (a numbered heading is never read as a
// lettered one).
extern const std::span<const Layout* const> LAYOUTS;

// The part of the layout with that id, or nullptr for an id outside the catalogue (a heading
// such as "PART-XI" starts a part of its own, which no consumer reads). The pointer stays valid
// as long as the layout does.
const PartSpec* find_part(const Layout& layout, std::string_view id);

// The name of the part's own sheet in the workbook: "Part " + id ("Part IV", "Part A2").
std::string sheet_name(const PartSpec& part);

// The nature a part shows where every part needs one: its own, or "Info".
std::string_view nature_or_info(const PartSpec& part);

// Whether a part is read as one table of records (flat or listing), without parties.
bool is_flat(const PartSpec& part);

// Whether a part's deposited sum counts towards the credit total (nature exactly "Credit").
bool is_credit(const PartSpec& part);

}  // namespace form26as
