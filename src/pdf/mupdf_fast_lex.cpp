// The content-stream tokenizer of the operator-level read: MuPDF 1.21's pdf_lex (pdf-lex.c)
// over bytes in memory, without a stream read per byte. Where MuPDF warns, fails or leans on
// behaviour this would have to guess at (overflowing integers, Acrobat-style reals, names cut at
// 127 bytes, numbers past its scratch buffer), the token is `unsupported` and MuPDF's own
// interpreter reads the page.
#include "pdf/mupdf_fast_lex.h"

#include "pdf/mupdf_fast_lex_chars.h"

namespace form26as::pdf {
namespace {

// Names and keywords of 127 bytes or more are cut by MuPDF, with a warning.
constexpr std::size_t MAX_NAME = 126;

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
