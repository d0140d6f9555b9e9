// The assessee's header details: where the first page names them and the keys they go under.
#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace form26as {

// The keys of the details (Meta's keys).
inline constexpr std::string_view NAME_KEY = "Name of Assessee";
inline constexpr std::string_view PAN_KEY = "PAN";
inline constexpr std::string_view FY_KEY = "Financial Year";
inline constexpr std::string_view AY_KEY = "Assessment Year";
inline constexpr std::string_view DATE_KEY = "Data updated till";
inline constexpr std::string_view ADDRESS_KEY = "Address";

// The order in which the details are listed (the Index sheet).
inline constexpr std::array<std::string_view, 6> DETAIL_KEYS = {NAME_KEY, PAN_KEY,  FY_KEY,
                                                                AY_KEY,   DATE_KEY, ADDRESS_KEY};

// The label texts of the first page's header table, and the key of the detail each one names:
// the cell to the right of a label holds the detail.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> HEADER_LABELS = {{
    {"Permanent Account Number (PAN)", PAN_KEY},
    {"Financial Year", FY_KEY},
    {"Assessment Year", AY_KEY},
    {"Name of Assessee", NAME_KEY},
    {"Address of Assessee", ADDRESS_KEY},
}};

// The phrase the date follows in the first page's text.
inline constexpr std::string_view DATE_PHRASE = "Data updated till";

}  // namespace form26as
