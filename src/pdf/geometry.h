// Plain data shared by the steps that find tables and lines on a page. Coordinates are points
// from the page's top-left corner, y growing down the page.
#pragma once

#include <vector>

namespace form26as::pdf {

// How far apart two rulings may lie and still be one line, and how close a ruling's end must
// come to another ruling to meet it.
inline constexpr double SNAP_TOLERANCE = 3.0;
inline constexpr double JOIN_TOLERANCE = 3.0;
// A rectangle thinner than this is drawn as a line, not as a box.
inline constexpr double THIN_RECT = 2.0;

struct Point {
  double x = 0, y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
  double left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A straight horizontal or vertical line: pos is its y (horizontal) or x (vertical); it runs
// from `from` to `to` (from <= to) along the other axis.
struct Ruling {
  bool horizontal = true;
  double pos = 0, from = 0, to = 0;
  friend bool operator==(const Ruling&, const Ruling&) = default;
};

// One character drawn on the page: its code point, its box and its font size.
struct Glyph {
  char32_t ch = 0;
  Rect box;
  double size = 0;
};

// A table as found from the drawing: its cells (left to right, top to bottom) and their union.
struct TableCells {
  Rect box;
  std::vector<Rect> cells;
};

// What the drawing of one page gives before any analysis.
struct PageDrawing {
  std::vector<Ruling> rulings;
  std::vector<Glyph> glyphs;
};

}  // namespace form26as::pdf
