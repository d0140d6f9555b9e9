/*
 * Recognises part headings in UTF-8 text and returns just the part's identifier, or nullopt when
 * none fits. One rule finds a numeral made of I, V and X, anywhere in a text or only in lines
 * opening with PART; the other reads a letter from A to H at the start of a line. Both need a
 * separator after the word and a word boundary after the identifier.
 */
#include "statement/headings.h"

#include "text/text.h"

namespace form26as {
namespace {

// Whole code points let part_of look one character back by index, which UTF-8 bytes would not
// allow.
std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
  return out;
}

// Letters and digits of every script, and the underscore.
bool is_word_char(char32_t c) {
  if (c < 0x80)
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
           c == U'_';
  return is_letter(c) || digit_value(c) >= 0;
}

bool is_roman(char32_t c) {
  return c == U'I' || c == U'V' || c == U'X';
}

}  // namespace

std::optional<std::string> part_of(std::string_view text) {
  const std::u32string s = decode(text);
  const std::u32string_view part = U"PART";
  // Adding to p, not subtracting from the unsigned size, keeps texts under four characters from
  // wrapping around.
  for (std::size_t p = 0; p + part.size() <= s.size(); ++p) {
    // Rejects a PART that ends a longer word, as in "COUNTERPART I".
    if (p > 0 && is_word_char(s[p - 1])) continue;
    if (std::u32string_view(s).substr(p, part.size()) != part) continue;
    std::size_t i = p + part.size();
    const std::size_t separators = i;
    while (i < s.size() && (s[i] == U'-' || is_whitespace(s[i]))) ++i;
    if (i == separators) continue;
    const std::size_t numeral = i;
    while (i < s.size() && is_roman(s[i])) ++i;
    if (i == numeral) continue;
    // The longest run must end at a word boundary; a shorter run would end before another of
    // I, V, X, which is a word character, so it cannot match either.
    if (i < s.size() && is_word_char(s[i])) continue;
    return std::string(s.begin() + static_cast<std::ptrdiff_t>(numeral),
                       s.begin() + static_cast<std::ptrdiff_t>(i));  // ASCII only
  }
  return std::nullopt;
}

std::optional<std::string> lettered_heading(std::string_view line) {
  if (!line.starts_with("PART") && !line.starts_with("Part")) return std::nullopt;
  std::size_t i = 4;
  const std::size_t separators = i;
  while (i < line.size()) {
    std::size_t j = i;
    const char32_t c = next_code_point(line, j);
    if (c != U'-' && c != U'\u2013' && !is_whitespace(c)) break;
    i = j;
  }
  if (i == separators || i >= line.size() || line[i] < 'A' || line[i] > 'H') return std::nullopt;
  std::size_t end = i + 1;
  // Takes one digit at most: "Part A1" gives "A1", while "Part A12" fails the boundary check
  // below, as does "Part Details".
  if (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
  if (end < line.size()) {
    std::size_t j = end;
    if (is_word_char(next_code_point(line, j))) return std::nullopt;
  }
  return std::string(line.substr(i, end - i));
}

std::optional<std::string> numbered_heading(std::string_view line) {
  if (!line.starts_with("PART")) return std::nullopt;
  return part_of(line);
}

}  // namespace form26as
