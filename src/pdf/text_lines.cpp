#include "pdf/text_lines.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "text/text.h"

namespace form26as::pdf {
namespace {

constexpr double LINE_BAND = 0.45;  // share of the taller height within which centres match

double centre_y(const Glyph& g) {
  return (g.box.top + g.box.bottom) / 2;
}
double height(const Glyph& g) {
  return g.box.bottom - g.box.top;
}

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') ||
         c == U'\u3000' || c == U'\u202F' || c == U'\u205F';
}

}  // namespace

std::vector<std::size_t> order_by_centre(const std::vector<Glyph>& glyphs) {
  std::vector<std::size_t> order(glyphs.size());
  // A page's glyphs come mostly in reading order, in a few dozen runs of ascending centres (a
  // cell's later lines, the next cell back at the row's top), so the runs are merged, pair by
  // pair: n log(runs), not n log n. A NaN centre has no place in that order; a page with one
  // takes the stable sort, whatever it makes of it.
  std::vector<std::pair<double, std::size_t>> keyed(glyphs.size());
  std::vector<std::size_t> runs = {0};  // where each run starts, then the end
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    keyed[i] = {centre_y(glyphs[i]), i};
    if (std::isnan(keyed[i].first)) {
      std::iota(order.begin(), order.end(), 0);
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return centre_y(glyphs[a]) < centre_y(glyphs[b]);
      });
      return order;
    }
    if (i > 0 && keyed[i].first < keyed[i - 1].first) runs.push_back(i);
  }
  runs.push_back(glyphs.size());
  const auto by_key = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::vector<std::pair<double, std::size_t>> merged(keyed.size());
  while (runs.size() > 2) {
    // Each pair of neighbouring runs into one; std::merge takes the left run's first on ties,
    // so glyphs with equal centres keep their order.
    std::vector<std::size_t> next = {0};
    for (std::size_t r = 0; r + 1 < runs.size(); r += 2) {
      const auto begin = keyed.begin() + static_cast<std::ptrdiff_t>(runs[r]);
      const auto middle = keyed.begin() + static_cast<std::ptrdiff_t>(runs[r + 1]);
      const auto end = keyed.begin() +
                       static_cast<std::ptrdiff_t>(r + 2 < runs.size() ? runs[r + 2] : runs[r + 1]);
      std::merge(begin, middle, middle, end, merged.begin() + (begin - keyed.begin()), by_key);
      next.push_back(static_cast<std::size_t>(end - keyed.begin()));
    }
    keyed.swap(merged);
    runs.swap(next);
  }
  for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

namespace {

// Orders `order` (glyph indices) into lines, top to bottom and each line left to right, and calls
// emit(first, last, top) for each line's index range.
template <class Emit>
void for_each_line(const std::vector<Glyph>& glyphs, std::span<std::size_t> order, Emit&& emit) {
  auto by_centre = [&](std::size_t a, std::size_t b) {
    return centre_y(glyphs[a]) < centre_y(glyphs[b]);
  };
  if (!std::is_sorted(order.begin(), order.end(), by_centre))
    std::stable_sort(order.begin(), order.end(), by_centre);
  auto by_left = [&](std::size_t a, std::size_t b) {
    return glyphs[a].box.left < glyphs[b].box.left;
  };
  auto finish = [&](std::size_t first, std::size_t last, double top) {
    const auto b = order.begin() + static_cast<std::ptrdiff_t>(first);
    const auto e = order.begin() + static_cast<std::ptrdiff_t>(last);
    if (!std::is_sorted(b, e, by_left)) std::stable_sort(b, e, by_left);
    emit(first, last, top);
  };
  std::size_t first = 0;
  double top = 0, ref_centre = 0, ref_height = 0;  // ref: the line's tallest glyph so far
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Glyph& g = glyphs[order[k]];
    const double c = centre_y(g), h = height(g);
    const bool joins = k > 0 && std::abs(c - ref_centre) <= LINE_BAND * std::max(ref_height, h);
    if (!joins) {
      if (k > 0) finish(first, k, top);
      first = k;
      top = g.box.top;
      ref_centre = c;
      ref_height = h;
    } else {
      top = std::min(top, g.box.top);
      if (h > ref_height) {
        ref_centre = c;
        ref_height = h;
      }
    }
  }
  if (!order.empty()) finish(first, order.size(), top);
}

void append_line(std::string& out, const std::vector<Glyph>& glyphs,
                 std::span<const std::size_t> line) {
  const Glyph* prev = nullptr;
  for (std::size_t i : line) {
    const Glyph& g = glyphs[i];
    if (prev != nullptr && !is_space(prev->ch) && !is_space(g.ch)) {
      const double gap = g.box.left - prev->box.right;
      const bool wide = gap > SPACE_GAP * std::max(prev->size, g.size);
      const bool mark = g.size < SMALL_MARK * prev->size;
      if (wide || mark) out.push_back(' ');
    }
    if (g.ch < 0x80) {
      out.push_back(static_cast<char>(g.ch));  // most of a statement, without the call
    } else {
      append_utf8(out, g.ch);
    }
    prev = &g;
  }
}

}  // namespace

std::vector<TextLine> text_lines(const std::vector<Glyph>& glyphs, std::span<std::size_t> order) {
  std::vector<TextLine> lines;
  for_each_line(glyphs, order, [&](std::size_t first, std::size_t last, double top) {
    TextLine line;
    line.top = top;
    append_line(line.text, glyphs,
                std::span<const std::size_t>(order.data() + first, last - first));
    lines.push_back(std::move(line));
  });
  return lines;
}

std::string block_text(const std::vector<Glyph>& glyphs, std::span<std::size_t> subset) {
  std::string out;
  for_each_line(glyphs, subset, [&](std::size_t first, std::size_t last, double) {
    if (first > 0) out.push_back('\n');
    append_line(out, glyphs, std::span<const std::size_t>(subset.data() + first, last - first));
  });
  return out;
}

}  // namespace form26as::pdf
