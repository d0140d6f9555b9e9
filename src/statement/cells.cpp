#include "statement/cells.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "text/text.h"

namespace form26as {
namespace {

std::string without_commas(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch != ',') out.push_back(ch);
  }
  return out;
}

// Matches "-?digits(.digits)?" and, when ascii is given, writes the same number in ASCII digits.
bool scan_numeric(std::string_view text, std::string* ascii) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    if (ascii) ascii->push_back('-');
    ++i;
  }
  auto digits = [&]() {
    std::size_t count = 0;
    while (i < text.size()) {
      std::size_t j = i;
      int d = digit_value(next_code_point(text, j));
      if (d < 0) break;
      if (ascii) ascii->push_back(static_cast<char>('0' + d));
      i = j;
      ++count;
    }
    return count;
  };
  if (digits() == 0) return false;
  if (i < text.size() && text[i] == '.') {
    if (ascii) ascii->push_back('.');
    ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

Cell clean(const Cell& cell) {
  if (!cell) return std::nullopt;
  const std::string& text = *cell;
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    char32_t c = next_code_point(text, i);
    if (is_whitespace(c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    if (c == U'\uFFFD' && text.compare(start, i - start, "\xEF\xBF\xBD") != 0) {
      append_utf8(out, c);  // malformed input bytes: keep the text valid UTF-8
    } else {
      out.append(text, start, i - start);
    }
  }
  return out;
}

bool is_int_like(std::string_view text) {
  if (text.empty()) return false;
  std::string s = without_commas(text);
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  if (i == s.size()) return false;
  while (i < s.size()) {
    if (digit_value(next_code_point(s, i)) < 0) return false;
  }
  return true;
}

bool match_numeric(std::string_view text) {
  return scan_numeric(text, nullptr);
}

namespace {

// The plain-number pattern over ASCII text (commas dropped into out, which ends up holding the
// number): what scan_numeric decides for a text without other digits. nullopt for a text that
// holds a byte outside ASCII, whose digits of other scripts need the full rule.
std::optional<bool> scan_ascii(std::string_view text, std::string& out) {
  for (char ch : text) {
    if (static_cast<unsigned char>(ch) >= 0x80) return std::nullopt;
  }
  out.clear();
  for (char ch : text) {
    if (ch != ',') out.push_back(ch);
  }
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < out.size() && out[i] >= '0' && out[i] <= '9') ++i;
    return i > start;
  };
  if (i < out.size() && out[i] == '-') ++i;
  if (!digits()) return false;
  if (i < out.size() && out[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  return i == out.size();
}

}  // namespace

Value to_number(const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (!text) return value;
  std::string ascii;
  ascii.reserve(text->size());
  if (const std::optional<bool> plain = scan_ascii(*text, ascii)) {
    if (!*plain) return value;
  } else if (!scan_numeric(without_commas(*text), &ascii)) {
    return value;
  }
  double result = 0.0;
  auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), result);
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double: keep the text (a workbook cannot store infinity). A magnitude too
    // small for a double rounds to zero, which is the nearest double.
    bool nonzero_integer_part = false;
    for (char ch : ascii) {
      if (ch == '.') break;
      if (ch >= '1' && ch <= '9') nonzero_integer_part = true;
    }
    if (nonzero_integer_part) return value;
    return ascii[0] == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(result))
    return value;
  return result;
}

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Whether key holds keyword, letter case aside, as to_lower(key).find(to_lower(keyword)) says;
// without making either string when both are ASCII (a statement's labels, every time).
bool holds(std::string_view key, std::string_view keyword) {
  if (!is_ascii(key) || !is_ascii(keyword))
    return to_lower(key).find(to_lower(keyword)) != std::string::npos;
  if (keyword.empty()) return true;
  return std::search(key.begin(), key.end(), keyword.begin(), keyword.end(),
                     [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != key.end();
}

}  // namespace

Value pick(const Record& record, std::span<const std::string_view> keywords) {
  for (const auto& [key, value] : record.entries) {
    for (std::string_view k : keywords) {
      if (holds(key, k)) return value;
    }
  }
  return Absent{};
}

std::string label_key(std::string_view label) {
  std::string out;
  const std::string lower = to_lower(label);
  for (std::size_t i = 0; i < lower.size();) {
    const std::size_t start = i;
    const char32_t c = next_code_point(lower, i);
    if (is_whitespace(c) || c == U'#' || c == U'+' || c == U'*') continue;
    out.append(lower, start, i - start);
  }
  return out;
}

}  // namespace form26as
