#include "reader/reader.h"

#include <algorithm>

#include "statement/cells.h"
#include "statement/details.h"
#include "statement/headings.h"
#include "text/text.h"

namespace form26as {
namespace {

bool is_date_char(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') ||
         c == U'-';
}

}  // namespace

std::optional<std::string> find_updated_date(std::string_view text) {
  for (std::size_t at = text.find(DATE_PHRASE); at != std::string_view::npos;
       at = text.find(DATE_PHRASE, at + 1)) {
    std::size_t i = at + DATE_PHRASE.size();
    while (i < text.size()) {
      std::size_t j = i;
      if (!is_whitespace(next_code_point(text, j))) break;
      i = j;
    }
    std::size_t end = i;
    while (end < text.size() && is_date_char(static_cast<unsigned char>(text[end]))) ++end;
    if (end > i) return std::string(text.substr(i, end - i));
  }
  return std::nullopt;
}

Meta header_details(const pdf::Page& first_page, const Layout& layout) {
  Meta meta;
  if (auto date = find_updated_date(first_page.text)) meta[std::string(DATE_KEY)] = *date;

  // Empty parts print their header tables on a short first page too ("Assessment Year" then
  // "Mode" in the refunds table), so only the tables above the first heading hold details.
  std::optional<double> first_heading;
  for (const auto& line : first_page.lines) {
    std::string_view trimmed = trim(line.text);
    if (layout.heading(trimmed)) {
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
    std::optional<std::string> numbered, lettered;  // heading: the part it starts in each layout
    const pdf::Table* table = nullptr;               // table
  };
  // Until the first heading decides the layout, a line is read by both layouts' rules.
  auto rule_says = [&](const Layout& layout, std::string_view line) -> std::optional<std::string> {
    if (state.layout != nullptr && state.layout != &layout) return std::nullopt;
    return layout.heading(line);
  };
  std::vector<Event> events;
  for (const auto& line : page.lines) {
    std::string_view trimmed = trim(line.text);
    auto numbered = rule_says(NUMBERED, trimmed);
    auto lettered = rule_says(LETTERED, trimmed);
    if (numbered || lettered) {
      events.push_back({line.top, Kind::heading, std::move(numbered), std::move(lettered)});
    } else if (trimmed.starts_with(STOP_PHRASE)) {
      events.push_back({line.top, Kind::stop, {}, {}});
    }
  }
  for (const auto& table : page.tables) events.push_back({table.top, Kind::table, {}, {}, &table});
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.top < b.top; });

  for (const auto& event : events) {
    switch (event.kind) {
      case Kind::heading:
        // The first heading decides the layout; a line that is both reads as numbered. After
        // that the other layout's headings are text.
        if (state.layout == nullptr) state.layout = event.numbered ? &NUMBERED : &LETTERED;
        if (!(state.layout == &NUMBERED ? event.numbered : event.lettered)) break;
        state.current = state.layout == &NUMBERED ? *event.numbered : *event.lettered;
        ++state.headings;
        state.stopped = false;
        break;
      case Kind::stop:
        state.current.reset();
        state.stopped = true;
        break;
      case Kind::table: {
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
