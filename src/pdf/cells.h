// From merged rulings to tables: where rulings cross, the cells they enclose, and the tables
// those cells form. Each step is a pure function of plain data.
#pragma once

#include <vector>

#include "pdf/geometry.h"

namespace form26as::pdf {

// An interval along one ruling position.
struct Span {
  double from = 0, to = 0;
};

// Merged rulings arranged for lookups: the distinct y of horizontal rulings (ys) and x of
// vertical ones (xs), ascending, each with its disjoint spans sorted by start.
struct RulingIndex {
  std::vector<double> ys, xs;
  std::vector<std::vector<Span>> horizontal, vertical;  // parallel to ys, xs
};

// Arranges merged rulings (as merge_rulings gives them) for lookups.
RulingIndex index_rulings(const std::vector<Ruling>& merged);

// Whether a ruling at ys[row] covers x from a to b (ends within JOIN_TOLERANCE).
bool covers_horizontal(const RulingIndex& index, std::size_t row, double a, double b);
// Whether a ruling at xs[column] covers y from a to b (ends within JOIN_TOLERANCE).
bool covers_vertical(const RulingIndex& index, std::size_t column, double a, double b);

// Every point where a horizontal and a vertical ruling meet or cross, sorted by y then x.
std::vector<Point> find_intersections(const RulingIndex& index);

// The smallest rectangles whose corners are intersections and whose four sides are covered by
// rulings, sorted by top then left. A cell that spans several rows or columns is found once.
std::vector<Rect> find_cells(const RulingIndex& index, const std::vector<Point>& intersections);

// Groups cells that share corners into tables, each with the union of its cells as its box.
// Tables are sorted top to bottom (then left to right); cells keep their order.
std::vector<TableCells> group_tables(const std::vector<Rect>& cells);

// Every step from rulings to tables: merge, index, intersect, find cells, group.
std::vector<TableCells> find_tables(std::vector<Ruling> rulings);

}  // namespace form26as::pdf
