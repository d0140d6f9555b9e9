// The content-stream tokenizer of the operator-level read: MuPDF 1.21's pdf_lex (pdf-lex.c)
// over bytes in memory, without a stream read per byte. Where MuPDF warns, fails or leans on
// behaviour this would have to guess at (overflowing integers, Acrobat-style reals, names cut at
// 127 bytes, numbers past its scratch buffer), the token is `unsupported` and MuPDF's own
// interpreter reads the page.
#include "pdf/mupdf_fast_lex.h"

extern "C" {
#include <mupdf/fitz.h>
}

#include <array>
#include <cstring>

namespace form26as::pdf {
namespace {

enum : std::uint8_t { WHITE = 1, DELIM = 2, DIGIT = 4, HEX = 8, OCTAL = 16 };

constexpr std::array<std::uint8_t, 256> CLASSES = [] {
  std::array<std::uint8_t, 256> c{};
  for (const unsigned char w : {0, 9, 10, 12, 13, 32}) c[w] |= WHITE;
  for (const unsigned char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) c[d] |= DELIM;
  for (int d = '0'; d <= '9'; ++d) c[d] |= DIGIT | HEX;
  for (int d = '0'; d <= '7'; ++d) c[d] |= OCTAL;
  for (int d = 'a'; d <= 'f'; ++d) c[d] |= HEX;
  for (int d = 'A'; d <= 'F'; ++d) c[d] |= HEX;
  return c;
}();

bool is(unsigned char c, std::uint8_t cls) {
  return (CLASSES[c] & cls) != 0;
}

int unhex(unsigned char c) {
  if (c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// MuPDF keeps a number in a scratch buffer of at least 256 bytes and silently drops what does
// not fit; numbers this long are left to it.
constexpr int MAX_NUMBER = 200;

// Names and keywords of 127 bytes or more are cut by MuPDF, with a warning.
constexpr std::size_t MAX_NAME = 126;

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

// lex_number: `first` is '+', '-', '.' or a digit, already read.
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

// lex_name: regular characters up to white space or a delimiter, with #xx escapes; an escape
// that is not two hex digits (or is #00) stays a '#' and what follows is read again as is.
bool lex_name(Lexer& lx) {
  std::string& out = lx.text;
  out.clear();
  const unsigned char* run = lx.p;
  while (lx.p < lx.end && !is(*lx.p, WHITE | DELIM) && *lx.p != '#') ++lx.p;
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(lx.p - run));
  while (lx.p < lx.end && !is(*lx.p, WHITE | DELIM)) {
    const unsigned char c = *lx.p++;
    if (c != '#') {
      out.push_back(static_cast<char>(c));
      continue;
    }
    int hex[2] = {0, 0};
    int i = 0;
    for (; i < 2; ++i) {
      if (lx.p == lx.end || !is(*lx.p, HEX)) break;
      if (i == 1 && *lx.p == '0' && hex[0] == 0) break;
      hex[i] = unhex(*lx.p++);
    }
    if (i == 2) {
      out.push_back(static_cast<char>((hex[0] << 4) + hex[1]));
    } else {
      if (i == 1) --lx.p;
      out.push_back('#');
    }
  }
  return out.size() <= MAX_NAME;
}

// lex_string, after the opening parenthesis.
Token lex_string(Lexer& lx) {
  std::string& out = lx.text;
  out.clear();
  int balance = 1;
  for (;;) {
    const unsigned char* run = lx.p;
    while (lx.p < lx.end && *lx.p != '(' && *lx.p != ')' && *lx.p != '\\') ++lx.p;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(lx.p - run));
    if (lx.p == lx.end) return Token::unsupported;  // an error to MuPDF
    const unsigned char c = *lx.p++;
    if (c == '(') {
      ++balance;
      out.push_back('(');
    } else if (c == ')') {
      if (--balance == 0) return Token::string;
      out.push_back(')');
    } else {
      if (lx.p == lx.end) return Token::unsupported;
      const unsigned char e = *lx.p++;
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case '\n':
          break;  // a line continuation
        case '\r':
          if (lx.p < lx.end && *lx.p == '\n') ++lx.p;
          break;
        default:
          if (is(e, OCTAL)) {
            int oct = e - '0';
            for (int more = 0; more < 2 && lx.p < lx.end && is(*lx.p, OCTAL); ++more)
              oct = oct * 8 + (*lx.p++ - '0');
            out.push_back(static_cast<char>(oct & 0xff));  // \777 keeps its low byte
          } else {
            out.push_back(static_cast<char>(e));  // \( \) \\ and any other escaped byte
          }
      }
    }
  }
}

// lex_hex_string, after the '<'. MuPDF warns about a character that is not a hex digit or white
// space (and reads it as 0): such a string is left to it.
Token lex_hex_string(Lexer& lx) {
  std::string& out = lx.text;
  out.clear();
  int high = 0;
  bool odd = false;
  while (lx.p < lx.end) {
    const unsigned char c = *lx.p++;
    if (is(c, WHITE)) continue;
    if (c == '>') {
      if (odd) out.push_back(static_cast<char>(high * 16));  // a missing last digit is 0
      return Token::string;
    }
    if (!is(c, HEX)) return Token::unsupported;
    if (odd)
      out.push_back(static_cast<char>(high * 16 + unhex(c)));
    else
      high = unhex(c);
    odd = !odd;
  }
  return Token::unsupported;
}

// pdf_token_from_keyword, for a word read by lex_name.
Token keyword(Lexer& lx) {
  const std::string& w = lx.text;
  if (w == "endstream") return Token::end;
  if (w == "true" || w == "false" || w == "null") return Token::constant;
  for (const char c : w)
    if (c < ' ' || c > '~') return Token::unsupported;  // an error token to MuPDF
  // R, obj, stream, xref and the like are syntax errors in a content stream, and so are
  // words of four or more letters: no operator packs to 0.
  lx.key = op_key(w.c_str());
  if (lx.key == 0 || w == "R" || w == "obj") return Token::unsupported;
  return Token::keyword;
}

Token next(Lexer& lx) {
  while (lx.p < lx.end) {
    const unsigned char c = *lx.p++;
    switch (c) {
      case 0:
      case '\t':
      case '\n':
      case '\f':
      case '\r':
      case ' ':
        break;
      case '%':
        while (lx.p < lx.end && *lx.p != '\n' && *lx.p != '\r') ++lx.p;
        if (lx.p < lx.end) ++lx.p;
        break;
      case '/':
        return lex_name(lx) ? Token::name : Token::unsupported;
      case '(':
        return lex_string(lx);
      case '<':
        if (lx.p < lx.end && *lx.p == '<') {
          ++lx.p;
          return Token::open_dict;
        }
        return lex_hex_string(lx);
      case '>':
        if (lx.p < lx.end && *lx.p == '>') {
          ++lx.p;
          return Token::close_dict;
        }
        return Token::unsupported;
      case '[':
        return Token::open_array;
      case ']':
        return Token::close_array;
      case ')':
      case '{':
      case '}':
        return Token::unsupported;
      case '+':
      case '-':
      case '.':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        return lex_number(lx, c);
      default: {
        // Operators are one to three printable characters: packed without copying them.
        const unsigned char* word = lx.p - 1;
        const unsigned char* q = lx.p;
        while (q < lx.end && q - word < 4 && !is(*q, WHITE | DELIM) && *q != '#') ++q;
        if (q - word < 4 && (q == lx.end || is(*q, WHITE | DELIM))) {
          std::uint32_t key = 0;
          for (const unsigned char* w = word; w < q; ++w) {
            if (*w < ' ' || *w > '~') return Token::unsupported;
            key |= static_cast<std::uint32_t>(*w) << (8 * (w - word));
          }
          lx.p = q;
          if (key == op_key("R") || key == op_key("obj")) return Token::unsupported;
          lx.key = key;
          return Token::keyword;
        }
        lx.p = word;
        return lex_name(lx) ? keyword(lx) : Token::unsupported;
      }
    }
  }
  return Token::end;
}

}  // namespace

Token next_token(Lexer& lx) noexcept {
  try {
    return next(lx);
  } catch (...) {  // only std::string can throw here
    lx.out_of_memory = true;
    return Token::unsupported;
  }
}

}  // namespace form26as::pdf
