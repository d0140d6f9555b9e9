// The rules by which every table cell is read: clean, is_int_like, to_number, pick.
// Pure functions without state, safe on any thread; nothing here throws but std::bad_alloc.
// Texts are UTF-8; malformed bytes read as U+FFFD and never stop a rule.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "statement/types.h"

namespace form26as {

// The plain-number pattern that to_number accepts (after deleting commas): an optional
// hyphen-minus, digits of any script, and optionally a point and more digits. Matched by
// match_numeric, which implements exactly this pattern.
inline constexpr std::string_view NUMERIC = R"(-?\p{Nd}+(?:\.\p{Nd}+)?)";

// Normalises a cell: every run of whitespace becomes one space, ends are trimmed; absent stays
// absent.
Cell clean(const Cell& cell);

// Yes when text, with its commas deleted, is an optional "-" followed by one or more digits.
bool is_int_like(std::string_view text);

// Whether text (commas already deleted) matches NUMERIC from its first to its last character.
bool match_numeric(std::string_view text);

// A text that is a plain decimal number (commas ignored) becomes the nearest double; anything
// else comes back unchanged. A number beyond the range of a double stays text.
Value to_number(const Value& value);

// A column label as compared across producers and levels: lower case, without whitespace and
// without the footnote marks (#, +, *), so "Total TDS Deposited***" and "total tds  deposited"
// agree.
std::string label_key(std::string_view label);

// The value of the first entry whose lower-cased key contains any lower-cased keyword, or absent.
Value pick(const Record& record, std::span<const std::string_view> keywords);
inline Value pick(const Record& record, std::initializer_list<std::string_view> keywords) {
  return pick(record, std::span<const std::string_view>(keywords.begin(), keywords.size()));
}

}  // namespace form26as
