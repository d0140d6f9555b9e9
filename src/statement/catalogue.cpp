/*
 * Holds the two statement layouts as constant tables and answers questions about their parts. Each
 * layout joins a part table, a heading rule, the shared status legend and, by default, the shared
 * column words, and passes through with_credit_labels, which derives its labels from the parts
 * whose nature is CREDIT. The layouts refer to the tables through spans and pointers, so the
 * tables need static storage. The lookup functions work on whichever layout or part they are given
 * and keep no state.
 */
#include "statement/catalogue.h"

#include <array>

#include "statement/headings.h"

namespace form26as {
namespace {

constexpr std::string_view INFO = "Info";

using Words = std::string_view;
// From here to TOTAL_DEPOSITED the words are looked for inside party headers, so they are written
// as printed.
constexpr std::array<Words, 2> NAME = {"Name of", "Name Of"};
constexpr std::array<Words, 2> TAN_PAN = {"TAN", "PAN"};
constexpr std::array<Words, 1> ACKNOWLEDGEMENT = {"Acknowledgement"};
constexpr std::array<Words, 2> TOTAL_AMOUNT = {"Total Amount", "Total Transaction"};
constexpr std::array<Words, 1> TOTAL_TAX = {"Total Tax"};
constexpr std::array<Words, 2> TOTAL_DEPOSITED = {"Total TDS", "Total TCS"};
// From here on the words are compared with the start of a label_key, so they must be lower case
// without spaces: "Transaction Date" would never match, "transactiondate" does.
constexpr std::array<Words, 1> SECTION = {"section"};
constexpr std::array<Words, 1> DATE = {"transactiondate"};
constexpr std::array<Words, 1> DEPOSIT_DATE = {"dateofdeposit"};
constexpr std::array<Words, 1> STATUS = {"statusofbooking"};
constexpr std::array<Words, 1> PAID = {"amountpaid"};
constexpr std::array<Words, 2> DEDUCTED = {"taxdeducted", "taxcollected"};
constexpr std::array<Words, 2> DEPOSITED = {"tdsdeposited", "tcsdeposited"};

// The legend both layouts print under "Status Of Booking".
constexpr std::array<StatusMeaning, 6> PORTAL_STATUSES = {{
    {"F", "Final"},
    {"M", "Matched"},
    {"O", "Overbooked"},
    {"P", "Provisional"},
    {"U", "Unmatched"},
    {"Z", "Mismatch"},
}};

// The values stand in the order of Itemized's fields: amount, tax, deposited.
constexpr Itemized ALL = {true, true, true};
constexpr Itemized AMOUNT = {true, false, false};
constexpr Itemized DEPOSITED_ONLY = {false, false, true};

// The order here is the order in which consumers walk the parts and in which the labels name them.
// Fields left out take PartSpec's defaults: nested reading, the deposited total, no nature and
// nothing itemized.
constexpr std::array<PartSpec, 10> NUMBERED_PARTS = {{
    {.id = "I", .description = "Tax Deducted at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "II", .description = "TDS for 15G / 15H", .itemized = ALL},
    {.id = "III", .description = "194B / 194R / 194S / 194BA proviso", .itemized = AMOUNT},
    {.id = "IV",
     .description = "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor",
     .nature = CREDIT,
     .itemized = DEPOSITED_ONLY},
    {.id = "V", .description = "194S per Form 26QE - Seller of VDA"},
    {.id = "VI", .description = "Tax Collected at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "VII", .description = "Paid Refund"},
    {.id = "VIII",
     .description = "TDS 194IA/IB/M/S - company as Buyer/Tenant",
     .nature = "Own TDS deposited",
     .itemized = DEPOSITED_ONLY},
    {.id = "IX", .description = "194S per Form 26QE - Buyer of VDA"},
    {.id = "X",
     .description = "TDS / TCS Defaults",
     .nature = DEFAULT_PAYABLE,
     .reading = Reading::flat,
     .total = SummaryTotal::defaults,
     .nested_by = "Financial Year"},
}};

}  // namespace

// Filled by position, and every field has the same type, so two swapped lists would still compile
// but find the wrong columns. Keep the order of ColumnWords.
const ColumnWords PORTAL_WORDS = {
    NAME, TAN_PAN,      ACKNOWLEDGEMENT, TOTAL_AMOUNT, TOTAL_TAX, TOTAL_DEPOSITED, SECTION,
    DATE, DEPOSIT_DATE, STATUS,          PAID,         DEDUCTED,  DEPOSITED};

// The credit parts I, IV and VI make its short label "Total Tax Credit (I+IV+VI):". The labels are
// strings built at start-up, so the initialiser of a global in another source file cannot count on
// them being there.
const Layout NUMBERED = with_credit_labels({.name = "numbered",
                                            .title_prefix = "PART-",
                                            .parts = NUMBERED_PARTS,
                                            .heading = numbered_heading,
                                            .statuses = PORTAL_STATUSES});

namespace {

// Credit comes from A, A2 and B. C, D, E and H are listings, so a row that starts with "Sr. No."
// is their header even when it names someone; G is flat with two levels, and its total takes the
// upper one.
constexpr std::array<PartSpec, 10> LETTERED_PARTS = {{
    {.id = "A", .description = "Tax Deducted at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "A1", .description = "TDS for 15G / 15H", .itemized = ALL},
    {.id = "A2",
     .description = "TDS 194IA/IB/M - Seller/Landlord/Payee",
     .nature = CREDIT,
     .itemized = DEPOSITED_ONLY},
    {.id = "B", .description = "Tax Collected at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "C",
     .description = "Tax Paid (other than TDS or TCS)",
     .nature = "Tax paid",
     .reading = Reading::listing,
     .total = SummaryTotal::total_tax},
    {.id = "D",
     .description = "Paid Refund",
     .reading = Reading::listing,
     .total = SummaryTotal::none},
    {.id = "E",
     .description = "SFT / AIR Transactions",
     .reading = Reading::listing,
     .total = SummaryTotal::none},
    {.id = "F",
     .description = "TDS 194IA/IB/M - Buyer/Tenant/Payer",
     .nature = "Own TDS deposited",
     .itemized = DEPOSITED_ONLY},
    {.id = "G",
     .description = "TDS Defaults",
     .nature = DEFAULT_PAYABLE,
     .reading = Reading::flat,
     .total = SummaryTotal::defaults,
     .nested_by = "Financial Year"},
    {.id = "H",
     .description = "GST Turnover (GSTR-3B)",
     .reading = Reading::listing,
     .total = SummaryTotal::none},
}};

}  // namespace

const Layout LETTERED = with_credit_labels({.name = "lettered",
                                            .title_prefix = "PART ",
                                            .parts = LETTERED_PARTS,
                                            .heading = lettered_heading,
                                            .statuses = PORTAL_STATUSES});

namespace {

// Numbered first: a line that both rules read ("PART-I" is no lettered heading, but a layout
// added later might share lines) decides for the newer statements.
constexpr std::array<const Layout*, 2> KNOWN_LAYOUTS = {&NUMBERED, &LETTERED};

}  // namespace

// The table holds addresses, not copies, so it shows each layout with the labels it gets at
// start-up.
const std::span<const Layout* const> LAYOUTS = KNOWN_LAYOUTS;

// Takes its own copy, fills in the labels and returns it; any labels the caller had set are
// overwritten.
Layout with_credit_labels(Layout layout) {
  std::string spaced, tight;
  for (const PartSpec& part : layout.parts) {
    if (!is_credit(part)) continue;
    // The separator is added once the text has an id in it: "I", then "I + IV", then "I + IV +
    // VI". With no credit part the brackets in the labels stay empty.
    spaced += (spaced.empty() ? "" : " + ") + std::string(part.id);
    tight += (tight.empty() ? "" : "+") + std::string(part.id);
  }
  layout.credit_heading = "TOTAL TAX CREDIT (Parts " + spaced + ")";
  layout.credit_label = "Total Tax Credit (" + spaced + "):";
  layout.credit_short = "Total Tax Credit (" + tight + "):";
  return layout;
}

// The comparison is exact, including case, so "iv" does not find "IV".
const PartSpec* find_part(const Layout& layout, std::string_view id) {
  for (const PartSpec& part : layout.parts) {
    if (part.id == id) return &part;
  }
  return nullptr;
}

std::string sheet_name(const PartSpec& part) {
  return "Part " + std::string(part.id);
}

std::string_view nature_or_info(const PartSpec& part) {
  // The view refers to the text the part's nature refers to, or to INFO, and not to the part
  // itself.
  return part.nature.value_or(INFO);
}

bool is_flat(const PartSpec& part) {
  // Listing parts count as flat too, so add_statement_line takes a party's name and TAN from the
  // row itself for both readings.
  return part.reading != Reading::nested;
}

bool is_credit(const PartSpec& part) {
  // A part without a nature compares unequal, as does "Own TDS deposited". Both the credit labels
  // and add_statement_line ask this, so giving a part the CREDIT nature changes the labels and
  // brings its transactions into the reconciliation.
  return part.nature == CREDIT;
}

}  // namespace form26as
