// The catalogue of the ten statement parts: their order, descriptions and natures.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace form26as {

// The ten part numerals in the order every consumer walks them.
inline constexpr std::array<std::string_view, 10> PART_ORDER = {"I",   "II", "III", "IV", "V",
                                                                "VI",  "VII", "VIII", "IX", "X"};

// Part numeral -> description, for all ten parts.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> PART_NAMES = {{
    {"I", "Tax Deducted at Source"},
    {"II", "TDS for 15G / 15H"},
    {"III", "194B / 194R / 194S / 194BA proviso"},
    {"IV", "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor"},
    {"V", "194S per Form 26QE - Seller of VDA"},
    {"VI", "Tax Collected at Source"},
    {"VII", "Paid Refund"},
    {"VIII", "TDS 194IA/IB/M/S - company as Buyer/Tenant"},
    {"IX", "194S per Form 26QE - Buyer of VDA"},
    {"X", "TDS / TCS Defaults"},
}};

// Part numeral -> nature, for the five parts that have one.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> PART_NATURE = {{
    {"I", "Credit"},
    {"IV", "Credit"},
    {"VI", "Credit"},
    {"VIII", "Own TDS deposited"},
    {"X", "Default payable"},
}};

// The nature that counts towards the tax credit.
inline constexpr std::string_view CREDIT = "Credit";

// The description of a part, or nullopt for a numeral outside the catalogue.
std::optional<std::string_view> part_name(std::string_view numeral);

// The nature of a part, or nullopt for a part without one.
std::optional<std::string_view> part_nature(std::string_view numeral);

// Whether a part's deposited sum counts towards the credit total (nature exactly "Credit").
bool is_credit_part(std::string_view numeral);

}  // namespace form26as
