// Rupee amounts as people in India write them: "₹ 12,34,567.89".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "statement/types.h"

namespace form26as {

// Digits grouped the Indian way: the last three, then pairs ("1234567" -> "12,34,567").
std::string group_indian(std::string_view digits);

// An amount with Indian digit grouping and two decimals ("-₹ 1,500.00"); "-" for absent or
// empty text; any other text is shown as it stands; a whole number is shown as an amount.
std::string inr(const Value& value);

// An amount in paise the same way, exactly ("-₹ 1,500.05" for -150005), without a binary
// fraction on the way.
std::string inr_paise(std::int64_t paise);

}  // namespace form26as
