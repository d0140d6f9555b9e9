// Numbers in content streams as MuPDF 1.21's lex_number reads them: the characters it keeps
// (repeated leading minus signs skipped, a later '-' ending the value), an integer through a
// 32-bit int, a real through fz_atof, and whatever it would read oddly left to it.
extern "C" {
#include <mupdf/fitz.h>
}

#include "pdf/mupdf_fast_lex_chars.h"

namespace form26as::pdf {
namespace {

// MuPDF keeps a number in a scratch buffer of at least 256 bytes and silently drops what does
// not fit; numbers this long are left to it.
constexpr int MAX_NUMBER = 200;
// Powers of ten that are exact floats: a quotient of two exact floats is rounded once, exactly
// as fz_strtof rounds a number of at most nine digits scaled by at most 10^13.
constexpr float POW10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The value of a real as lex_number makes it (fz_atof of its scratch text, which ends at the first
// NUL): worked out directly for up to seven significant digits and ten decimals, else by fz_atof.
float real_value(const char* scratch) {
  const char* s = scratch;
  if (*s == '+') ++s;
  const bool negative = *s == '-';
  if (negative) ++s;
  std::uint32_t m = 0;
  int decimals = 0, digits = 0;
  bool after_point = false;
  for (; *s != 0; ++s) {
    if (*s == '.') {
      after_point = true;
      continue;
    }
    if (!is(static_cast<unsigned char>(*s), DIGIT)) return fz_atof(scratch);
    m = m * 10 + static_cast<std::uint32_t>(*s - '0');
    ++digits;
    if (after_point) ++decimals;
    if (m >= (1u << 24) || decimals > 10) return fz_atof(scratch);
  }
  if (digits == 0) return fz_atof(scratch);
  const float v = static_cast<float>(m) / POW10[decimals];
  return negative ? -v : v;
}

// The common number, read in one pass: an optional minus, at most seven digits and at most one
// point, then white space, a delimiter or the end. Its value is the one lex_number gives (a
// quotient of exact floats, rounded once, as fz_strtof rounds it). False for anything else.
bool plain_number(Lexer& lx, unsigned char first) {
  const unsigned char* q = lx.p;
  const bool negative = first == '-';
  bool point = first == '.';
  std::uint32_t m = 0;
  int digits = 0, decimals = 0;
  if (is(first, DIGIT)) {
    m = first - '0';
    digits = 1;
  }
  for (; q < lx.end; ++q) {
    const unsigned char c = *q;
    if (is(c, DIGIT)) {
      if (++digits > 7) return false;
      m = m * 10 + (c - '0');
      if (point) ++decimals;
    } else if (c == '.' && !point) {
      point = true;
    } else if (is(c, WHITE | DELIM)) {
      break;
    } else {
      return false;
    }
  }
  if (digits == 0) return false;
  if (point) {
    const float v = static_cast<float>(m) / POW10[decimals];
    lx.number = negative ? -v : v;
  } else {
    // An integer through an int, so "-0" is +0 as MuPDF makes it.
    lx.number =
        static_cast<float>(negative ? -static_cast<std::int32_t>(m) : static_cast<std::int32_t>(m));
  }
  lx.p = q;
  return true;
}

}  // namespace

Token lex_number(Lexer& lx, unsigned char first) {
  if (plain_number(lx, first)) return Token::number;
  char scratch[MAX_NUMBER + 1];
  int n = 0;
  scratch[n++] = static_cast<char>(first);
  int point = first == '.' ? 0 : -1;
  if (first == '-')
    while (lx.p < lx.end && *lx.p == '-') ++lx.p;  // MuPDF skips repeated signs
  while (lx.p < lx.end) {
    const unsigned char c = *lx.p;
    if (is(c, WHITE | DELIM)) break;
    ++lx.p;
    if (n == MAX_NUMBER) return Token::unsupported;
    if (c == '.') {
      if (point >= 0) return Token::unsupported;  // a keyword to MuPDF, and unknown
      point = n;
      scratch[n++] = '.';
    } else if (c == '-') {
      scratch[n++] = 0;  // "0.00-5": the value ends at the sign, the digits are skipped
    } else if (is(c, DIGIT)) {
      scratch[n++] = static_cast<char>(c);
    } else {
      return Token::unsupported;  // "5a": an unknown keyword to MuPDF
    }
  }
  scratch[n] = 0;
  if (point >= 0) {
    // MuPDF reads a real with ten or more characters before its point with an Acrobat-like
    // routine that wraps around; such numbers are left to it.
    if (point >= 10) return Token::unsupported;
    lx.number = real_value(scratch);
    return Token::number;
  }
  // fast_atoi: an int, then a float on the operand stack.
  const char* s = scratch;
  bool negative = false;
  while (*s == '-') {
    negative = true;
    ++s;
  }
  while (*s == '+') ++s;
  std::int64_t i = 0;
  for (; is(static_cast<unsigned char>(*s), DIGIT); ++s) {
    i = i * 10 + (*s - '0');
    if (i > INT32_MAX) return Token::unsupported;  // MuPDF's int overflows
  }
  lx.number = static_cast<float>(negative ? -i : i);
  return Token::number;
}

}  // namespace form26as::pdf
