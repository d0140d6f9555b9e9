#include "statement/catalogue.h"

#include <array>

#include "statement/headings.h"

namespace form26as {
namespace {

constexpr std::string_view INFO = "Info";

constexpr std::array<PartSpec, 10> NUMBERED_PARTS = {{
    {"I", "Tax Deducted at Source", CREDIT},
    {"II", "TDS for 15G / 15H", std::nullopt},
    {"III", "194B / 194R / 194S / 194BA proviso", std::nullopt},
    {"IV", "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor", CREDIT},
    {"V", "194S per Form 26QE - Seller of VDA", std::nullopt},
    {"VI", "Tax Collected at Source", CREDIT},
    {"VII", "Paid Refund", std::nullopt},
    {"VIII", "TDS 194IA/IB/M/S - company as Buyer/Tenant", "Own TDS deposited"},
    {"IX", "194S per Form 26QE - Buyer of VDA", std::nullopt},
    {"X", "TDS / TCS Defaults", "Default payable", Reading::flat, SummaryTotal::defaults, "Financial Year"},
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

const PartSpec* find_part(const Layout& layout, std::string_view id) {
  for (const PartSpec& part : layout.parts) {
    if (part.id == id) return &part;
  }
  return nullptr;
}

std::string_view nature_or_info(const PartSpec& part) { return part.nature.value_or(INFO); }

bool is_credit(const PartSpec& part) { return part.nature == CREDIT; }

}  // namespace form26as
