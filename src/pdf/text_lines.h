// Reading characters as text: grouping them into lines by vertical position and reading each
// line left to right.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "pdf/document.h"
#include "pdf/geometry.h"

namespace form26as::pdf {

// A gap between two characters wider than this share of the font size reads as a space.
inline constexpr double SPACE_GAP = 0.18;
// A character smaller than this share of the one before it (a raised mark such as a footnote
// number) starts a word of its own.
inline constexpr double SMALL_MARK = 0.8;

// The indices of the glyphs ordered by the vertical centre of their boxes (stable).
std::vector<std::size_t> order_by_centre(const std::vector<Glyph>& glyphs);

// The lines of the glyphs listed in `order` (indices, reordered in place), top to bottom, each
// with its text and the top of its box. A glyph joins the line above when its centre lies
// within about half a line height of the centre of that line's tallest glyph, so small raised
// marks stay on their word's line. A line reads left to right, with a space where the gap
// between two characters is wide or a small mark follows a word; explicit space glyphs are
// kept as drawn.
std::vector<TextLine> text_lines(const std::vector<Glyph>& glyphs, std::span<std::size_t> order);

// The text of a block of glyphs (indices, reordered in place): its lines joined by '\n'.
std::string block_text(const std::vector<Glyph>& glyphs, std::span<std::size_t> subset);

}  // namespace form26as::pdf
