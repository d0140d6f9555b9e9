// What the content-stream tokenizer (mupdf_fast_lex.cpp, mupdf_fast_lex_number.cpp) shares:
// MuPDF's classes of characters (pdf-lex.c: white space includes NUL) and the number reader.
#pragma once

#include <array>
#include <cstdint>

#include "pdf/mupdf_fast_lex.h"

namespace form26as::pdf {

enum CharClass : std::uint8_t { WHITE = 1, DELIM = 2, DIGIT = 4, HEX = 8, OCTAL = 16 };

inline constexpr std::array<std::uint8_t, 256> CLASSES = [] {
  std::array<std::uint8_t, 256> c{};
  for (const unsigned char w : {0, 9, 10, 12, 13, 32}) c[w] |= WHITE;
  for (const unsigned char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) c[d] |= DELIM;
  for (int d = '0'; d <= '9'; ++d) c[d] |= DIGIT | HEX;
  for (int d = '0'; d <= '7'; ++d) c[d] |= OCTAL;
  for (int d = 'a'; d <= 'f'; ++d) c[d] |= HEX;
  for (int d = 'A'; d <= 'F'; ++d) c[d] |= HEX;
  return c;
}();

inline bool is(unsigned char c, std::uint8_t cls) {
  return (CLASSES[c] & cls) != 0;
}

inline int unhex(unsigned char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// lex_number: the number whose first character, '+', '-', '.' or a digit, was just read (lx.p
// is past it). Answers number (lx.number) or unsupported.
Token lex_number(Lexer& lx, unsigned char first);

}  // namespace form26as::pdf
