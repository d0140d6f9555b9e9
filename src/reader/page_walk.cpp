#include <algorithm>

#include "reader/reader.h"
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
          if (*row[i] == label)
            meta[std::string(key)] = i + 1 < row.size() ? row[i + 1] : std::nullopt;
        }
      }
    }
  }
  return meta;
}

namespace {

// The sub-heading of the back matter over the legend of booking statuses ("*Status Of Booking").
constexpr std::string_view LEGEND_TITLE = "status of booking";

bool is_legend_title(std::string_view line) {
  while (line.starts_with('*')) line.remove_prefix(1);
  return to_lower(trim(line)) == LEGEND_TITLE;
}

// A legend's letter: one or two capital ASCII letters ("F", "U"; never the quoted 'A' of the
// remarks' legend).
bool is_status_letter(std::string_view text) {
  if (text.empty() || text.size() > 2) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

// Takes a table's rows into the legend while it is open: its header row ("Legend | Description
// | Definition") is passed over, a header row of another table ("Legend | Description", the
// remarks) closes it, and every row of a letter and its description adds them. The legend's
// rows may run on into a table on the next page, without a header row.
void read_legend(const pdf::Table& table, WalkState& state) {
  for (const auto& raw : table.rows) {
    std::vector<std::string> cells;
    for (const auto& cell : raw) {
      if (Cell c = clean(cell); c && !c->empty()) cells.push_back(std::move(*c));
    }
    if (cells.empty()) continue;
    if (cells.front() == "Legend") {
      if (cells.size() < 3) {
        state.in_legend = false;
        return;
      }
      continue;
    }
    if (cells.size() >= 2 && is_status_letter(cells[0])) {
      state.legend.push_back({std::move(cells[0]), std::move(cells[1])});
    }
  }
}

}  // namespace

void walk_page(const pdf::Page& page, WalkState& state, PartRows& part_rows) {
  enum class Kind { heading, stop, legend, legend_end, table };
  struct Event {
    double top;
    Kind kind;
    // heading: the part it starts in each layout whose rule reads the line, in LAYOUTS order
    std::vector<std::pair<const Layout*, std::string>> parts = {};
    const pdf::Table* table = nullptr;  // table
  };
  std::vector<Event> events;
  for (const auto& line : page.lines) {
    std::string_view trimmed = trim(line.text);
    // Until the first heading decides the layout, a line is read by every layout's rule.
    std::vector<std::pair<const Layout*, std::string>> parts;
    for (const Layout* layout : state.layouts) {
      if (state.layout != nullptr && state.layout != layout) continue;
      if (auto id = layout->heading(trimmed)) parts.emplace_back(layout, std::move(*id));
    }
    if (!parts.empty()) {
      events.push_back({line.top, Kind::heading, std::move(parts)});
    } else if (trimmed.starts_with(STOP_PHRASE)) {
      events.push_back({line.top, Kind::stop});
    } else if (trimmed.starts_with("*")) {
      events.push_back({line.top, is_legend_title(trimmed) ? Kind::legend : Kind::legend_end});
    }
  }
  for (const auto& table : page.tables) events.push_back({table.top, Kind::table, {}, &table});
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.top < b.top; });

  for (const auto& event : events) {
    switch (event.kind) {
      case Kind::heading: {
        // The first heading decides the layout: the first layout whose rule reads it. After
        // that the other layouts' headings are text.
        if (state.layout == nullptr) state.layout = event.parts.front().first;
        auto it = std::find_if(event.parts.begin(), event.parts.end(),
                               [&](const auto& p) { return p.first == state.layout; });
        if (it == event.parts.end()) break;
        state.current = it->second;
        ++state.headings;
        state.stopped = false;
        state.in_legend = false;
        break;
      }
      case Kind::stop:
        state.current.reset();
        state.stopped = true;
        break;
      case Kind::legend:
        // Only the back matter holds the legend; a part's rows never open it.
        state.in_legend = state.stopped;
        break;
      case Kind::legend_end:
        state.in_legend = false;
        break;
      case Kind::table: {
        if (state.in_legend) read_legend(*event.table, state);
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
