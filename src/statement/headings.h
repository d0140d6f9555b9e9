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

// The line that ends the parts: what follows it (contacts, notes, glossary) belongs to none.
inline constexpr std::string_view STOP_PHRASE = "Contact Information";

}  // namespace form26as
