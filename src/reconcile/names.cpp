// How party names are compared across the statement, the books and the map.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "reconcile/reconcile.h"
#include "text/text.h"

namespace form26as {
namespace {

// The abbreviations spelled out, as whole words.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> WORDS = {{
    {"pvt", "private"},
    {"ltd", "limited"},
    {"co", "company"},
    {"corp", "corporation"},
    {"corpn", "corporation"},
}};

// Drops a leading "m/s" or "m/s." (however the name goes on: "M/sABC" is common typing), or
// "messrs" or "messrs." when no letter or digit follows it.
std::string_view drop_title(std::string_view text) {
  text = trim(text);
  if (text.starts_with("m/s")) {
    text.remove_prefix(3);
    if (text.starts_with('.')) text.remove_prefix(1);
    return text;
  }
  if (!text.starts_with("messrs")) return text;
  std::string_view rest = text.substr(6);
  if (rest.starts_with('.')) return rest.substr(1);
  std::size_t i = 0;
  const char32_t next = rest.empty() ? U' ' : next_code_point(rest, i);
  return is_letter(next) || digit_value(next) >= 0 ? text : rest;
}

void add_word(std::string& out, std::string_view word) {
  if (word.empty()) return;
  for (const auto& [short_form, long_form] : WORDS) {
    if (word == short_form) {
      word = long_form;
      break;
    }
  }
  if (!out.empty()) out.push_back(' ');
  out += word;
}

}  // namespace

std::string normalise_name(std::string_view name) {
  const std::string folded = to_lower(name);
  const std::string_view text = drop_title(folded);
  std::string out, word;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = next_code_point(text, i);
    if (is_letter(c) || digit_value(c) >= 0 || (is_mark(c) && !word.empty())) {
      append_utf8(word, c);
      continue;
    }
    add_word(out, word);
    word.clear();
    if (c == U'&') add_word(out, "and");
  }
  add_word(out, word);
  return out;
}

}  // namespace form26as
