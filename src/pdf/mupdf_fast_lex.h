// Splitting a page's content stream, held in memory, into tokens the way MuPDF 1.21's lexer
// (pdf-lex.c) splits it, for the operator-level read (mupdf_fast_interpret.cpp). It repeats
// MuPDF's tokens exactly where it answers: the same numbers to the last bit (an integer through
// a 32-bit int, a real through MuPDF's own fz_atof or an exactly rounded division that agrees
// with it), the same string bytes (escapes, octal, line continuations, hex digits), the same
// names (#xx escapes, an illegal escape kept as '#'). Whatever it does not repeat exactly, or
// what MuPDF reports as an error or a warning while lexing, it answers `unsupported`, and the
// page is read by MuPDF's own interpreter instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace form26as::pdf {

enum class Token : std::uint8_t {
  end,          // the end of the data, or the keyword endstream (MuPDF stops there too)
  number,       // Lexer::number
  string,       // Lexer::text holds its bytes
  name,         // Lexer::text holds it, without the '/'
  keyword,      // Lexer::key is its packed operator, Lexer::text the word
  constant,     // true, false or null
  open_array,   // [
  close_array,  // ]
  open_dict,    // <<
  close_dict,   // >>
  unsupported,  // anything else: the page goes to MuPDF's interpreter
};

// An operator of up to three characters packed as MuPDF packs it (first character lowest); 0
// for a longer word.
constexpr std::uint32_t op_key(const char* word) {
  std::uint32_t key = 0;
  int n = 0;
  for (; word[n] != 0; ++n) {
    if (n == 3) return 0;
    key |= static_cast<std::uint32_t>(static_cast<unsigned char>(word[n])) << (8 * n);
  }
  return key;
}

struct Lexer {
  const unsigned char* p = nullptr;  // the next byte
  const unsigned char* end = nullptr;
  float number = 0;
  std::uint32_t key = 0;
  std::string text;            // reused from token to token
  bool out_of_memory = false;  // set with `unsupported` when text could not grow
};

// The next token from lx.p on. Never throws: a failed allocation sets lx.out_of_memory and
// answers unsupported. After `unsupported`, lx.p is left anywhere: stop reading.
Token next_token(Lexer& lx) noexcept;

}  // namespace form26as::pdf
