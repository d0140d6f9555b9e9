// How a reader recognises the lines that steer it: part headings of either layout and the
// download date.
//
//   std::optional<std::string> heading_numeral(text)   "I".."X" (any run of I, V, X) of a PART-I
//   line std::optional<std::string> heading_letter(text)    "A", "A1", "H" ... of a PART A / Part D
//   line std::optional<std::string> date_after_label(text)  the "Data updated till" value in a text
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace form26as::gen {

// The numeral after "PART" and hyphens or spaces, wherever "PART" starts a word in the text.
std::optional<std::string> heading_numeral(std::string_view text);

// The letter (and digit) of a lettered heading: the text, leading whitespace aside, begins with
// "PART" or "Part", then hyphens, en dashes or whitespace, then one capital A-H, an optional digit
// and a word boundary ("PART A1 - ...", "Part D - ...", "PART A2: ..."). Only the start counts:
// "In Part C, ..." gives nothing, and so do "PART AB", "PART I" and "Part of Form 26AS".
std::optional<std::string> heading_letter(std::string_view text);

std::optional<std::string> date_after_label(std::string_view text);

}  // namespace form26as::gen
