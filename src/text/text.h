// UTF-8 text and the Unicode rules every module shares: the whitespace set, decimal digits,
// lower-casing, trimming and lengths. The bottom of the code: it knows nothing else.
#pragma once

#include <string>
#include <string_view>

namespace form26as {

// Whether c is one of the 29 whitespace characters (not ICU's notion of space):
// U+0009..U+000D, U+001C..U+001F, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_whitespace(char32_t c);

// Whether c is a letter of any script (Unicode's alphabetic property).
bool is_letter(char32_t c);

// Whether c is a combining mark (general category Mn, Mc or Me): a vowel sign or virama of an
// Indic script, an accent written after its letter. Part of the word its letter starts.
bool is_mark(char32_t c);

// The decimal digit value of c when c is of general category Nd (any script), else -1.
int digit_value(char32_t c);

// Decodes one code point at text[i] and advances i; malformed bytes give U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i);

// Appends c to out as UTF-8 (U+FFFD for a surrogate or a value beyond U+10FFFF).
void append_utf8(std::string& out, char32_t c);

// The number of code points in text.
std::size_t code_points(std::string_view text);

// Full Unicode lower-case mapping (root locale), e.g. U+0130 -> "i" + U+0307.
std::string to_lower(std::string_view text);

// Removes whitespace from both ends; internal runs stay.
std::string_view trim(std::string_view text);

}  // namespace form26as
