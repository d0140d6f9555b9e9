// The small pieces of the save's XML scan (xml_scan.h): the byte classes its loops run on, and
// the tokens read whole: a character of several bytes, a reference, "]" in text, the declaration.
// Each reader takes the token's first byte p and the end of the bytes at hand, and gives the
// byte after the token; or null when it needs bytes beyond end (nothing is changed then), or
// when the token is outside what the scan vouches for (scan.why_not then says what it met).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "workbook/xml_scan.h"

namespace form26as::xml {

using Byte = unsigned char;

// Byte classes. PLAIN_TEXT: a byte that needs no look in element text (tab, line feed, carriage
// return and printable ASCII but '<', '&' and ']'); PLAIN_VALUE: the same in an attribute
// value, where ']' is plain and both quotes end the run; NAME_START and NAME: ASCII name bytes.
inline constexpr Byte PLAIN_TEXT = 1, PLAIN_VALUE = 2, NAME_START = 4, NAME = 8, SPACE = 16;

constexpr std::array<Byte, 256> make_classes() {
  std::array<Byte, 256> c{};
  for (int b = 0x20; b < 0x80; ++b) c[b] = PLAIN_TEXT | PLAIN_VALUE;
  for (int b : {'\t', '\n', '\r'}) c[b] = PLAIN_TEXT | PLAIN_VALUE | SPACE;
  c[' '] |= SPACE;
  c['<'] = 0;
  c['&'] = 0;
  c[']'] = PLAIN_VALUE;
  c['"'] = PLAIN_TEXT;
  c['\''] = PLAIN_TEXT;
  for (int b = 'a'; b <= 'z'; ++b) c[b] |= NAME_START | NAME;
  for (int b = 'A'; b <= 'Z'; ++b) c[b] |= NAME_START | NAME;
  for (int b : {'_', ':'}) c[b] |= NAME_START | NAME;
  for (int b = '0'; b <= '9'; ++b) c[b] |= NAME;
  for (int b : {'.', '-'}) c[b] |= NAME;
  return c;
}
inline constexpr std::array<Byte, 256> CLASSES = make_classes();

inline bool is(Byte b, Byte cls) {
  return (CLASSES[b] & cls) != 0;
}

// Skips the bytes of class cls from p, eight at a time while it can.
inline const Byte* skip(const Byte* p, const Byte* end, Byte cls) {
  while (end - p >= 8 && (CLASSES[p[0]] & CLASSES[p[1]] & CLASSES[p[2]] & CLASSES[p[3]] &
                          CLASSES[p[4]] & CLASSES[p[5]] & CLASSES[p[6]] & CLASSES[p[7]] & cls)) {
    p += 8;
  }
  while (p < end && is(*p, cls)) ++p;
  return p;
}

inline const Byte* spaces(const Byte* p, const Byte* end) {
  while (p < end && is(*p, SPACE)) ++p;
  return p;
}

// Stops the scan vouching: why says what it met. Gives null, as a reader does then.
inline const Byte* stop(XmlScan& scan, const char* why) {
  scan.why_not = why;
  return nullptr;
}

// One character of two to four bytes at p (*p >= 0x80): valid UTF-8 of an XML character.
const Byte* multibyte(XmlScan& scan, const Byte* p, const Byte* end);

// A reference at p (*p == '&'): one of the five predefined entities, or a character's number
// naming an XML character.
const Byte* reference(XmlScan& scan, const Byte* p, const Byte* end);

// "]" at p in text, where "]]>" may not appear.
const Byte* bracket(XmlScan& scan, const Byte* p, const Byte* end);

// The declaration at the part's first byte: <?xml version="1.0" [encoding="UTF-8"]
// [standalone="yes|no"] ?>, with either quote.
const Byte* declaration(XmlScan& scan, const Byte* p, const Byte* end);

}  // namespace form26as::xml
