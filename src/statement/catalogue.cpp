#include "statement/catalogue.h"

#include <array>

#include "statement/headings.h"

namespace form26as {
namespace {

constexpr std::string_view INFO = "Info";

constexpr Itemized ALL = {true, true, true};
constexpr Itemized AMOUNT = {true, false, false};
constexpr Itemized DEPOSITED = {false, false, true};

constexpr std::array<PartSpec, 10> NUMBERED_PARTS = {{
    {.id = "I", .description = "Tax Deducted at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "II", .description = "TDS for 15G / 15H", .itemized = ALL},
    {.id = "III", .description = "194B / 194R / 194S / 194BA proviso", .itemized = AMOUNT},
    {.id = "IV", .description = "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor", .nature = CREDIT,
     .itemized = DEPOSITED},
    {.id = "V", .description = "194S per Form 26QE - Seller of VDA"},
    {.id = "VI", .description = "Tax Collected at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "VII", .description = "Paid Refund"},
    {.id = "VIII", .description = "TDS 194IA/IB/M/S - company as Buyer/Tenant", .nature = "Own TDS deposited",
     .itemized = DEPOSITED},
    {.id = "IX", .description = "194S per Form 26QE - Buyer of VDA"},
    {.id = "X",
     .description = "TDS / TCS Defaults",
     .nature = "Default payable",
     .reading = Reading::flat,
     .total = SummaryTotal::defaults,
     .nested_by = "Financial Year"},
}};

}  // namespace

const Layout NUMBERED = {
    "numbered",
    "PART-",
    NUMBERED_PARTS,
    "TOTAL TAX CREDIT (Parts I + IV + VI)",
    "Total Tax Credit (I + IV + VI):",
    "Total Tax Credit (I+IV+VI):",
    numbered_heading,
};

namespace {

constexpr std::array<PartSpec, 10> LETTERED_PARTS = {{
    {.id = "A", .description = "Tax Deducted at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "A1", .description = "TDS for 15G / 15H", .itemized = ALL},
    {.id = "A2", .description = "TDS 194IA/IB/M - Seller/Landlord/Payee", .nature = CREDIT, .itemized = DEPOSITED},
    {.id = "B", .description = "Tax Collected at Source", .nature = CREDIT, .itemized = ALL},
    {.id = "C",
     .description = "Tax Paid (other than TDS or TCS)",
     .nature = "Tax paid",
     .reading = Reading::listing,
     .total = SummaryTotal::total_tax},
    {.id = "D", .description = "Paid Refund", .reading = Reading::listing, .total = SummaryTotal::none},
    {.id = "E", .description = "SFT / AIR Transactions", .reading = Reading::listing, .total = SummaryTotal::none},
    {.id = "F", .description = "TDS 194IA/IB/M - Buyer/Tenant/Payer", .nature = "Own TDS deposited",
     .itemized = DEPOSITED},
    {.id = "G",
     .description = "TDS Defaults",
     .nature = "Default payable",
     .reading = Reading::flat,
     .total = SummaryTotal::defaults,
     .nested_by = "Financial Year"},
    {.id = "H", .description = "GST Turnover (GSTR-3B)", .reading = Reading::listing, .total = SummaryTotal::none},
}};

}  // namespace

const Layout LETTERED = {
    "lettered",
    "PART ",
    LETTERED_PARTS,
    "TOTAL TAX CREDIT (Parts A + A2 + B)",
    "Total Tax Credit (A + A2 + B):",
    "Total Tax Credit (A+A2+B):",
    lettered_heading,
};

const PartSpec* find_part(const Layout& layout, std::string_view id) {
  for (const PartSpec& part : layout.parts) {
    if (part.id == id) return &part;
  }
  return nullptr;
}

std::string_view nature_or_info(const PartSpec& part) { return part.nature.value_or(INFO); }

bool is_flat(const PartSpec& part) { return part.reading != Reading::nested; }

bool is_credit(const PartSpec& part) { return part.nature == CREDIT; }

}  // namespace form26as
