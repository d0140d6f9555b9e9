/*
 * Judges tokens that need more than a byte-class lookup, keeping no state between calls: the one
 * thing written is the scan's why_not, through stop. A null with why_not still unset means the
 * token is cut short, so it has to be read again from its first byte once more bytes are at hand.
 * Length checks therefore come before the reads they guard. The declaration reader first finds its
 * closing "?>", after which a mismatch is final.
 */
#include "workbook/xml_tokens.h"

#include <cstring>
#include <string_view>

namespace form26as::xml {

namespace {

// Applied to the number in a character reference; characters written out as bytes are held to the
// same set by the ranges in multibyte.
bool xml_char(std::uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool starts(const Byte* p, const Byte* end, std::string_view word) {
  return static_cast<std::size_t>(end - p) >= word.size() &&
         std::memcmp(p, word.data(), word.size()) == 0;
}

}  // namespace

const Byte* multibyte(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte b = *p;
  std::size_t n = 0;
  Byte low = 0x80, high = 0xBF;  // the second byte's range
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;   // overlong below
    if (b == 0xED) high = 0x9F;  // surrogates above
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;   // overlong below
    if (b == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return stop(scan, "a byte that is not UTF-8");
  }
  if (static_cast<std::size_t>(end - p) < n) return nullptr;
  if (p[1] < low || p[1] > high) return stop(scan, "a byte that is not UTF-8");
  for (std::size_t i = 2; i < n; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return stop(scan, "a byte that is not UTF-8");
  }
  // EF BF BE and EF BF BF pass the range checks above, being well-formed UTF-8, so they are
  // refused here.
  if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return stop(scan, "U+FFFE or U+FFFF");
  return p + n;
}

const Byte* reference(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte* q = p + 1;
  if (q == end) return nullptr;
  if (*q != '#') {
    // Looks no further than five bytes past '&', as the longest names, "quot" and "apos", have
    // four letters. A name of four bytes or fewer can only have ended at ';', so the comparison
    // below needs no check for it.
    const Byte* semicolon = q;
    while (semicolon < end && semicolon - q <= 4 && *semicolon != ';') ++semicolon;
    if (semicolon == end) return nullptr;
    const std::string_view name(reinterpret_cast<const char*>(q),
                                static_cast<std::size_t>(semicolon - q));
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
      return semicolon + 1;
    }
    return stop(scan, "an entity reference other than the predefined five");
  }
  ++q;
  if (q == end) return nullptr;
  // Only a lowercase 'x' marks hexadecimal; "&#X41;" fails at 'X' as a digit.
  const bool hex = *q == 'x';
  if (hex) ++q;
  std::uint32_t value = 0;
  const Byte* digits = q;
  for (; q < end && *q != ';'; ++q) {
    int digit = -1;
    if (*q >= '0' && *q <= '9') {
      digit = *q - '0';
    } else if (hex && (*q | 0x20) >= 'a' && (*q | 0x20) <= 'f') {
      digit = (*q | 0x20) - 'a' + 10;
    }
    if (digit < 0) return stop(scan, "a malformed character reference");
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    // Checked after each digit, so value is at most 0x10FFFF before the next multiplication and
    // cannot overflow 32 bits, however many digits follow.
    if (value > 0x10FFFF) return stop(scan, "a character reference past U+10FFFF");
  }
  if (q == end) return nullptr;
  if (q == digits) return stop(scan, "a malformed character reference");
  if (!xml_char(value)) return stop(scan, "a reference to a character XML does not allow");
  return q + 1;
}

const Byte* bracket(XmlScan& scan, const Byte* p, const Byte* end) {
  if (end - p < 3) return nullptr;
  if (p[1] == ']' && p[2] == '>') return stop(scan, "\"]]>\" in text");
  // Steps over one bracket only, so that "]]]>" is caught: the first "]" sees "]]]" and passes,
  // the second sees "]]>".
  return p + 1;
}

const Byte* declaration(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte* close = p;
  for (;;) {
    close =
        static_cast<const Byte*>(std::memchr(close, '?', static_cast<std::size_t>(end - close)));
    if (!close || close + 1 == end) return nullptr;
    if (close[1] == '>') break;
    ++close;
  }
  const char* why = "a declaration other than version 1.0 in UTF-8";
  if (!starts(p, close, "<?xml")) return stop(scan, why);
  const Byte* q = p + 5;
  struct Pseudo {
    std::string_view name;
    std::array<std::string_view, 2> values;
    bool optional;
  };
  static constexpr std::array<Pseudo, 3> PSEUDO = {{{"version", {"1.0", "1.0"}, false},
                                                    {"encoding", {"UTF-8", "utf-8"}, true},
                                                    {"standalone", {"yes", "no"}, true}}};
  for (const Pseudo& pseudo : PSEUDO) {
    const Byte* name = spaces(q, close);
    // Space is required before each name, which also refuses "<?xml-stylesheet" here.
    if (name == q || !starts(name, close, pseudo.name)) {
      // q stays put, so the next name is tried at the same place.
      if (pseudo.optional) continue;
      return stop(scan, why);
    }
    const Byte* eq = spaces(name + pseudo.name.size(), close);
    if (eq == close || *eq != '=') return stop(scan, why);
    const Byte* quote = spaces(eq + 1, close);
    if (quote == close || (*quote != '"' && *quote != '\'')) return stop(scan, why);
    const Byte* value = quote + 1;
    const Byte* after = nullptr;
    for (std::string_view v : pseudo.values) {
      if (starts(value, close, v) && value + v.size() < close && value[v.size()] == *quote) {
        after = value + v.size() + 1;
      }
    }
    if (!after) return stop(scan, why);
    q = after;
  }
  // Catches what the fixed order left unread, such as an encoding after standalone or a repeated
  // version.
  if (spaces(q, close) != close) return stop(scan, why);
  return close + 2;
}

}  // namespace form26as::xml
