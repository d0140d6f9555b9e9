// The heading lines that start a statement's parts, and the line that ends the parts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace form26as {

// The id of the numbered part that a trimmed line names, or nullopt: a word boundary, "PART",
// one or more hyphen-minus or whitespace characters, then the longest run of I, V and X, ending
// at a word boundary ("PART-IV" gives "IV", "PART-XI" gives "XI", "PARTIAL" and "PART-IVa"
// nothing). The heading may stand anywhere in the line.
std::optional<std::string> part_of(std::string_view text);

// The numbered layout's heading rule on a trimmed line: a line that begins with "PART" and
// names a part by part_of.
std::optional<std::string> numbered_heading(std::string_view line);

// The lettered layout's heading rule on a trimmed line: it begins with "PART" or "Part", then one
// or more hyphen-minus signs, en dashes or whitespace characters, then a capital letter A to H and
// at most one digit, ending at a word boundary ("PART A1 - …" gives "A1", "Part D - …" "D",
// "PART A2: …" "A2"; "PART AB", "PART I", "Part of Form 26AS" and "PARTIAL" give nothing). Only
// the start of a line counts, so sentences that name a part never start one.
std::optional<std::string> lettered_heading(std::string_view line);

// The line that ends the parts: what follows it (contacts, notes, glossary) belongs to none.
inline constexpr std::string_view STOP_PHRASE = "Contact Information";

}  // namespace form26as
