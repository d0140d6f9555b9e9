// Reading characters as text: grouping them into lines by vertical position and reading each
// line left to right.
#pragma once

#include <string>
#include <vector>

#include "pdf/geometry.h"

namespace form26as::pdf {

// A gap between two characters wider than this share of the font size reads as a space.
inline constexpr double SPACE_GAP = 0.18;
// A character smaller than this share of the one before it (a raised mark such as a footnote
// number) starts a word of its own.
inline constexpr double SMALL_MARK = 0.8;

// One line of characters: their indices into the glyphs given, left to right, and the top of
// the line's box.
struct GlyphLine {
  std::vector<std::size_t> glyphs;
  double top = 0;
};

// Groups glyphs (all of them, or those listed in `subset`) into lines, top to bottom. A glyph
// joins the line above when its centre lies within about half a line height of the line's
// tallest glyph; small raised marks thus stay on their word's line.
std::vector<GlyphLine> group_lines(const std::vector<Glyph>& glyphs);
std::vector<GlyphLine> group_lines(const std::vector<Glyph>& glyphs,
                                   std::vector<std::size_t> subset);

// The text of one line: its characters left to right, with a space where the gap between two
// characters is wide or a small mark follows a word (explicit space glyphs are kept as drawn).
std::string line_text(const std::vector<Glyph>& glyphs, const GlyphLine& line);

// The text of a block of glyphs: its lines joined by '\n'.
std::string block_text(const std::vector<Glyph>& glyphs, std::vector<std::size_t> subset);

// Appends the UTF-8 encoding of c (invalid code points become U+FFFD).
void append_utf8(std::string& out, char32_t c);

}  // namespace form26as::pdf
