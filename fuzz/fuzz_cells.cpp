// clean, is_int_like, to_number and pick fed arbitrary bytes (mostly UTF-8, some malformed).
// Checks what the workbook relies on: clean gives valid UTF-8 with single inner spaces and no
// spaces at the ends, and is idempotent; to_number gives a finite number or the text unchanged;
// pick gives absent or the value of one of the record's entries.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_util.h"
#include "statement/cells.h"
#include "text/text.h"

using namespace form26as;
using form26as::fuzz::fail;

namespace {

void check_clean(const std::string& text) {
  const Cell cleaned = clean(text);
  if (!cleaned) fail("clean made text absent");
  const std::string& c = *cleaned;
  if (!fuzz::valid_utf8(c)) fail("clean gave invalid UTF-8");
  std::size_t i = 0;
  bool previous_space = true;  // no space at the start
  while (i < c.size()) {
    const char32_t cp = next_code_point(c, i);
    const bool space = is_whitespace(cp);
    if (space && (cp != U' ' || previous_space)) fail("clean left a whitespace run");
    previous_space = space;
  }
  if (!c.empty() && previous_space) fail("clean left a trailing space");
  if (clean(c) != cleaned) fail("clean is not idempotent");
}

void check_number(const std::string& text) {
  const Value v = to_number(Value{text});
  if (const double* d = std::get_if<double>(&v)) {
    if (!std::isfinite(*d)) fail("to_number gave a non-finite number");
    std::string plain;
    for (char ch : text)
      if (ch != ',') plain.push_back(ch);
    if (!match_numeric(plain)) fail("to_number took a text that does not match NUMERIC");
  } else if (const auto* s = std::get_if<std::string>(&v)) {
    if (*s != text) fail("to_number changed a text it did not take");
  } else {
    fail("to_number of a text gave neither a number nor the text");
  }
  (void)is_int_like(text);
}

void check_pick(const std::vector<std::string>& pieces) {
  // Alternate pieces are keys and values; the last two pieces are keywords.
  if (pieces.size() < 2) return;
  Record record;
  for (std::size_t i = 0; i + 1 < pieces.size() - 2; i += 2)
    record_set(record, pieces[i], pieces[i + 1]);
  const std::vector<std::string_view> keywords = {pieces[pieces.size() - 2], pieces.back()};
  const Value found = pick(record, keywords);
  if (is_absent(found)) return;
  for (const auto& entry : record.entries)
    if (entry.second == found) return;
  fail("pick gave a value that no entry holds");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_clean(text);
  check_number(text);
  check_number(*clean(text));
  if (clean(std::nullopt)) fail("clean made absent text");

  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      pieces.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  check_pick(pieces);
  return 0;
}
