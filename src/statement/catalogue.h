// The catalogue of a statement's parts, as data: their order, descriptions and natures, how each
// part's table is read and totalled, and which parts make up the tax credit. A layout of the
// statement is one catalogue; every stage walks the parts in a catalogue's order and asks it what
// a part is, so a new layout is a new catalogue, not new code.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace form26as {

// How a part's table is read.
enum class Reading {
  nested,  // party header, party row, transaction header, transactions, again for the next party
  flat,    // one header row, then one record per row (a header that names a party is skipped)
  listing, // flat, but a row whose first cell is "Sr. No." is the header even when it names someone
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
  std::string_view id = {};      // "I", "VI", …: sheet "Part " + id, Index and summary rows
  std::string_view description = {};  // shown to people exactly as written
  std::optional<std::string_view> nature = std::nullopt;  // "Credit", "Default payable", …; none for most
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

// A layout of the statement: its parts in order and how its credit is labelled.
struct Layout {
  std::string_view name;               // "numbered"
  std::string_view title_prefix;       // a part sheet's title before the id: "PART-"
  std::span<const PartSpec> parts;     // in the order every consumer walks them
  std::string_view credit_heading;     // Index sheet: "TOTAL TAX CREDIT (Parts I + IV + VI)"
  std::string_view credit_label;       // the window's label: "Total Tax Credit (I + IV + VI):"
  std::string_view credit_short;       // messages and reports: "Total Tax Credit (I+IV+VI):"
  // The id of the part a trimmed line starts, or nullopt when the line is no heading.
  std::optional<std::string> (*heading)(std::string_view line) = nullptr;
};

// The statements of assessment year 2023-24 on, parts numbered I to X.
extern const Layout NUMBERED;

// The older statements, up to assessment year 2022-23: parts lettered A to H.
extern const Layout LETTERED;

// The part of the layout with that id, or nullptr for an id outside the catalogue (a heading
// such as "PART-XI" starts a part of its own, which no consumer reads).
const PartSpec* find_part(const Layout& layout, std::string_view id);

// The nature a part shows where every part needs one: its own, or "Info".
std::string_view nature_or_info(const PartSpec& part);

// Whether a part is read as one table of records (flat or listing), without parties.
bool is_flat(const PartSpec& part);

// Whether a part's deposited sum counts towards the credit total (nature exactly "Credit").
bool is_credit(const PartSpec& part);

}  // namespace form26as
