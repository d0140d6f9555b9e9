#include "statement_gen/headings.h"

#include <cctype>

#include "statement_gen/canvas.h"

namespace form26as::gen {

namespace {

bool word_char(unsigned char ch) {
  return std::isalnum(ch) || ch == '_' || ch >= 0x80;
}

// Length of a whitespace character at s[i] among the common ones (ASCII, no-break space).
std::size_t sep_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b == '-' || b == ' ' || (b >= 0x09 && b <= 0x0D)) return 1;
  if (b == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;
  return 0;
}

// Length of a separator between a lettered heading's "PART" and its letter: a hyphen-minus, an
// en dash (U+2013) or one of the 29 whitespace characters.
std::size_t letter_sep_length(std::string_view s, std::size_t i) {
  if (s[i] == '-') return 1;
  if (s.substr(i, 3) == "\xE2\x80\x93") return 3;
  return space_length(s, i);
}

// Whether the text ends at i or continues with something other than a letter, digit or
// underscore. Separators and ASCII punctuation end a word; other non-ASCII characters are taken
// as letters.
bool word_ends(std::string_view s, std::size_t i) {
  if (i >= s.size()) return true;
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return !(std::isalnum(b) || b == '_');
  return letter_sep_length(s, i) > 0;
}

}  // namespace

std::optional<std::string> heading_numeral(std::string_view text) {
  for (std::size_t p = text.find("PART"); p != std::string_view::npos;
       p = text.find("PART", p + 1)) {
    if (p > 0 && word_char(static_cast<unsigned char>(text[p - 1]))) continue;
    std::size_t i = p + 4, seps = 0;
    while (i < text.size()) {
      const std::size_t n = sep_length(text, i);
      if (!n) break;
      i += n;
      ++seps;
    }
    if (!seps) continue;
    const std::size_t start = i;
    while (i < text.size() && (text[i] == 'I' || text[i] == 'V' || text[i] == 'X')) ++i;
    if (i == start) continue;
    if (i < text.size() && word_char(static_cast<unsigned char>(text[i]))) continue;
    return std::string(text.substr(start, i - start));
  }
  return std::nullopt;
}

std::optional<std::string> heading_letter(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = space_length(text, i);
    if (!n) break;
    i += n;
  }
  const std::string_view word = text.substr(i, 4);
  if (word != "PART" && word != "Part") return std::nullopt;
  i += 4;
  const std::size_t after_word = i;
  while (i < text.size()) {
    const std::size_t n = letter_sep_length(text, i);
    if (!n) break;
    i += n;
  }
  if (i == after_word || i >= text.size() || text[i] < 'A' || text[i] > 'H') return std::nullopt;
  const std::size_t start = i++;
  if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (!word_ends(text, i)) return std::nullopt;
  return std::string(text.substr(start, i - start));
}

std::optional<std::string> date_after_label(std::string_view text) {
  static constexpr std::string_view LABEL = "Data updated till";
  for (std::size_t p = text.find(LABEL); p != std::string_view::npos; p = text.find(LABEL, p + 1)) {
    std::size_t i = p + LABEL.size();
    while (i < text.size()) {
      const auto b = static_cast<unsigned char>(text[i]);
      if ((b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20))
        ++i;
      else if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0)
        i += 2;
      else
        break;
    }
    const std::size_t start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-'))
      ++i;
    if (i > start) return std::string(text.substr(start, i - start));
  }
  return std::nullopt;
}

}  // namespace form26as::gen
