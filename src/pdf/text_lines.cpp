#include "pdf/text_lines.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace form26as::pdf {
namespace {

constexpr double LINE_BAND = 0.45;  // share of the taller height within which centres match

double centre_y(const Glyph& g) { return (g.box.top + g.box.bottom) / 2; }
double height(const Glyph& g) { return g.box.bottom - g.box.top; }

bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u00A0' || (c >= U'\u2000' && c <= U'\u200A') ||
         c == U'\u3000' || c == U'\u202F' || c == U'\u205F';
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::vector<GlyphLine> group_lines(const std::vector<Glyph>& glyphs) {
  std::vector<std::size_t> all(glyphs.size());
  std::iota(all.begin(), all.end(), 0);
  return group_lines(glyphs, std::move(all));
}

std::vector<GlyphLine> group_lines(const std::vector<Glyph>& glyphs,
                                   std::vector<std::size_t> subset) {
  std::stable_sort(subset.begin(), subset.end(), [&](std::size_t a, std::size_t b) {
    return centre_y(glyphs[a]) < centre_y(glyphs[b]);
  });
  std::vector<GlyphLine> lines;
  double ref_centre = 0, ref_height = 0;  // of the line's tallest glyph so far
  for (std::size_t i : subset) {
    const Glyph& g = glyphs[i];
    const double c = centre_y(g), h = height(g);
    const bool joins = !lines.empty() &&
                       std::abs(c - ref_centre) <= LINE_BAND * std::max(ref_height, h);
    if (!joins) {
      lines.push_back({{}, g.box.top});
      ref_centre = c;
      ref_height = h;
    } else if (h > ref_height) {
      ref_centre = c;
      ref_height = h;
    }
    GlyphLine& line = lines.back();
    line.glyphs.push_back(i);
    line.top = std::min(line.top, g.box.top);
  }
  for (GlyphLine& line : lines) {
    std::stable_sort(line.glyphs.begin(), line.glyphs.end(), [&](std::size_t a, std::size_t b) {
      return glyphs[a].box.left < glyphs[b].box.left;
    });
  }
  return lines;
}

std::string line_text(const std::vector<Glyph>& glyphs, const GlyphLine& line) {
  std::string out;
  const Glyph* prev = nullptr;
  for (std::size_t i : line.glyphs) {
    const Glyph& g = glyphs[i];
    if (prev != nullptr && !is_space(prev->ch) && !is_space(g.ch)) {
      const double gap = g.box.left - prev->box.right;
      const bool wide = gap > SPACE_GAP * std::max(prev->size, g.size);
      const bool mark = g.size < SMALL_MARK * prev->size;
      if (wide || mark) out.push_back(' ');
    }
    append_utf8(out, g.ch);
    prev = &g;
  }
  return out;
}

std::string block_text(const std::vector<Glyph>& glyphs, std::vector<std::size_t> subset) {
  std::string out;
  bool first = true;
  for (const GlyphLine& line : group_lines(glyphs, std::move(subset))) {
    if (!first) out.push_back('\n');
    out += line_text(glyphs, line);
    first = false;
  }
  return out;
}

}  // namespace form26as::pdf
