/*
 * Turns a laid-out page into statement data in two ways: header_details gathers the labelled cells
 * and the update date, and walk_page hands each table's rows to the part whose heading stands last
 * above it. Both recognise headings through part_of, which matches on decoded code points, so a
 * neighbouring letter of another script also counts as part of a word. The current part lives in
 * the caller's WalkState, so pages must come in document order with the same state: a table at the
 * top of a page then continues the part left open by the previous one.
 */
#include "statement/reader.h"

#include <algorithm>

#include "statement/cells.h"
#include "text/text.h"

namespace form26as {
namespace {

std::u32string decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // next_code_point moves i past the character it reads, which is why the loop has no increment of
  // its own.
  for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
  return out;
}

// Letters and digits of every script, and the underscore.
bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                       (c >= U'0' && c <= U'9') || c == U'_';
  return is_letter(c) || digit_value(c) >= 0;
}

bool is_date_char(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
         c == U'-';
}

bool is_roman(char32_t c) { return c == U'I' || c == U'V' || c == U'X'; }

}  // namespace

std::optional<std::string> part_of(std::string_view text) {
  const std::u32string s = decode(text);
  const std::u32string_view part = U"PART";
  for (std::size_t p = 0; p + part.size() <= s.size(); ++p) {
    // "PART" inside a longer word, as in "COMPART IV", is no heading. Each failed test goes on to
    // a later "PART", so "PART-IVa PART-II" gives "II".
    if (p > 0 && is_word_char(s[p - 1])) continue;
    if (std::u32string_view(s).substr(p, part.size()) != part) continue;
    std::size_t i = p + part.size();
    const std::size_t separators = i;
    while (i < s.size() && (s[i] == U'-' || is_whitespace(s[i]))) ++i;
    if (i == separators) continue;
    const std::size_t numeral = i;
    while (i < s.size() && is_roman(s[i])) ++i;
    if (i == numeral) continue;
    // The longest run must end at a word boundary; a shorter run would end before another of
    // I, V, X, which is a word character, so it cannot match either.
    if (i < s.size() && is_word_char(s[i])) continue;
    // For "PART-IV", separators is 4, numeral 5 and i 7, so characters 5 and 6 are copied.
    return std::string(s.begin() + static_cast<std::ptrdiff_t>(numeral),
                       s.begin() + static_cast<std::ptrdiff_t>(i));  // ASCII only
  }
  return std::nullopt;
}

std::optional<std::string> find_updated_date(std::string_view text) {
  for (std::size_t at = text.find(DATE_PHRASE); at != std::string_view::npos;
       at = text.find(DATE_PHRASE, at + 1)) {
    std::size_t i = at + DATE_PHRASE.size();
    while (i < text.size()) {
      // j is a trial position: i moves only once the character is known to be whitespace, so it
      // stops at the first byte after the gap.
      std::size_t j = i;
      if (!is_whitespace(next_code_point(text, j))) break;
      i = j;
    }
    std::size_t end = i;
    while (end < text.size() && is_date_char(static_cast<unsigned char>(text[end]))) ++end;
    // An occurrence with nothing usable behind it is passed over for the next one. The run is
    // returned as printed; whether it is a real date is not checked.
    if (end > i) return std::string(text.substr(i, end - i));
  }
  return std::nullopt;
}

Meta header_details(const pdf::Page& first_page) {
  Meta meta;
  if (auto date = find_updated_date(first_page.text)) meta[std::string(DATE_KEY)] = *date;

  // Empty parts print their header tables on a short first page too ("Assessment Year" then
  // "Mode" in the refunds table), so only the tables above the first heading hold details.
  std::optional<double> first_heading;
  for (const auto& line : first_page.lines) {
    std::string_view trimmed = trim(line.text);
    if (trimmed.starts_with("PART") && part_of(trimmed)) {
      // Takes the smallest top, so the result does not depend on the order of the lines.
      first_heading = first_heading ? std::min(*first_heading, line.top) : line.top;
    }
  }
  for (const auto& table : first_page.tables) {
    if (first_heading && !(table.top < *first_heading)) continue;
    for (const auto& raw : table.rows) {
      RawRow row;
      row.reserve(raw.size());
      for (const auto& cell : raw) row.push_back(clean(cell));
      for (std::size_t i = 0; i < row.size(); ++i) {
        if (!row[i]) continue;
        for (const auto& [label, key] : HEADER_LABELS) {
          // The value is the cell right after the label, even when that cell is absent. A label in
          // the last cell stores nullopt, and a label met again replaces the earlier value.
          if (*row[i] == label) meta[std::string(key)] = i + 1 < row.size() ? row[i + 1] : std::nullopt;
        }
      }
    }
  }
  return meta;
}

void walk_page(const pdf::Page& page, WalkState& state, PartRows& part_rows) {
  enum class Kind { heading, stop, table };
  struct Event {
    double top;
    Kind kind;
    std::string numeral;                  // heading
    // Points into page.tables, so an event must not outlive the walk of its page.
    const pdf::Table* table = nullptr;    // table
  };
  std::vector<Event> events;
  for (const auto& line : page.lines) {
    std::string_view trimmed = trim(line.text);
    if (trimmed.starts_with("PART")) {
      if (auto numeral = part_of(trimmed)) events.push_back({line.top, Kind::heading, *numeral});
    } else if (trimmed.starts_with(STOP_PHRASE)) {
      events.push_back({line.top, Kind::stop, {}});
    }
  }
  for (const auto& table : page.tables) events.push_back({table.top, Kind::table, {}, &table});
  // Lines were added before tables, and the stable sort keeps that order for equal tops, so a
  // heading level with a table takes effect before the table is read.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.top < b.top; });

  for (const auto& event : events) {
    switch (event.kind) {
      case Kind::heading:
        state.current = event.numeral;
        state.stopped = false;
        break;
      case Kind::stop:
        state.current.reset();
        state.stopped = true;
        break;
      case Kind::table: {
        // Tables before the first heading or after the stop line belong to no part and are
        // dropped.
        if (!state.current || state.stopped) break;
        auto& rows = part_rows[*state.current];
        for (const auto& raw : event.table->rows) {
          RawRow row;
          row.reserve(raw.size());
          for (const auto& cell : raw) row.push_back(clean(cell));
          rows.push_back(std::move(row));
        }
        break;
      }
    }
  }
}

}  // namespace form26as
