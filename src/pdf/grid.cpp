#include "pdf/grid.h"

#include <algorithm>
#include <cmath>

#include "pdf/text_lines.h"

namespace form26as::pdf {
namespace {

double centre_x(const Glyph& g) {
  return (g.box.left + g.box.right) / 2;
}
double centre_y(const Glyph& g) {
  return (g.box.top + g.box.bottom) / 2;
}

// Appends v unless it repeats one of the last two values appended: a row's cells share their top
// and bottom, and each starts where the one before it ended, so most edges are dropped here
// before any sort. distinct() removes the rest.
void add_edge(std::vector<double>& values, double v) {
  const std::size_t n = values.size();
  if ((n >= 1 && values[n - 1] == v) || (n >= 2 && values[n - 2] == v)) return;
  values.push_back(v);
}

std::vector<double> distinct(std::vector<double> values) {
  // A table's tops come in order already (its cells run top to bottom).
  if (!std::is_sorted(values.begin(), values.end())) std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

std::size_t index_of(const std::vector<double>& sorted, double v) {
  return static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), v) -
                                  sorted.begin());
}

// index_of, trying `hint` first: the cells come row by row, left to right, so a cell mostly
// starts where the one before it ended and ends one edge further on. In distinct values without
// a NaN (strictly ascending), the edge equal to v is the first not below it, as index_of finds.
std::size_t index_near(const std::vector<double>& sorted, double v, std::size_t hint) {
  if (hint < sorted.size() && sorted[hint] == v) return hint;
  return index_of(sorted, v);
}

bool has_nan(const std::vector<double>& values) {
  return std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
}

}  // namespace

CellGlyphs glyphs_in_cells(const TableCells& table, const std::vector<Glyph>& glyphs,
                           const std::vector<std::size_t>& by_centre) {
  CellGlyphs out;
  out.starts.assign(table.cells.size() + 1, 0);
  // The glyphs whose centre lies within the table's rows, found by binary search.
  const auto first =
      std::lower_bound(by_centre.begin(), by_centre.end(), table.box.top,
                       [&](std::size_t g, double v) { return centre_y(glyphs[g]) < v; });
  const auto last =
      std::upper_bound(first, by_centre.end(), table.box.bottom,
                       [&](double v, std::size_t g) { return v < centre_y(glyphs[g]); });
  std::vector<int> cell_of(static_cast<std::size_t>(last - first), -1);  // parallel to first..last

  // The fine grid of every cell edge; each slot belongs to at most one cell.
  std::vector<double> xs, ys;
  xs.reserve(table.cells.size() * 2);
  ys.reserve(table.cells.size() * 2);
  for (const Rect& c : table.cells) {
    add_edge(xs, c.left);
    add_edge(xs, c.right);
    add_edge(ys, c.top);
    add_edge(ys, c.bottom);
  }
  xs = distinct(std::move(xs));
  ys = distinct(std::move(ys));
  if (xs.size() < 2 || ys.size() < 2) return out;
  const std::size_t width = xs.size() - 1, height = ys.size() - 1;
  if (width <= MAX_GRID_SLOTS / height) {
    // Each glyph finds its slot (a search across, a walk down) and the slot its cell.
    std::vector<int> slot_cell(width * height, -1);
    // A NaN edge would leave the edges unordered: then every lookup searches in full.
    const bool ys_ordered = !has_nan(ys);
    const bool hinted = ys_ordered && !has_nan(xs);
    std::size_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // the cell before's edges, as hints
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
      const Rect& c = table.cells[i];
      if (hinted) {
        x0 = index_near(xs, c.left, x1);
        x1 = index_near(xs, c.right, x0 + 1);
        y0 = index_near(ys, c.top, y0);
        y1 = index_near(ys, c.bottom, y1);
      } else {
        x0 = index_of(xs, c.left), x1 = index_of(xs, c.right);
        y0 = index_of(ys, c.top), y1 = index_of(ys, c.bottom);
      }
      for (std::size_t y = y0; y < y1; ++y)
        for (std::size_t x = x0; x < x1; ++x) slot_cell[y * width + x] = static_cast<int>(i);
    }
    // The glyphs come by ascending centre, so the first edge below each one's centre (what
    // upper_bound would find) only moves down: one walk over the edges serves them all.
    // (Without ordered edges, each glyph searches as before.)
    const bool walk = ys_ordered;
    std::ptrdiff_t below = 0;
    const auto edges = static_cast<std::ptrdiff_t>(ys.size());
    for (auto it = first; it != last; ++it) {
      const Glyph& g = glyphs[*it];
      const double cx = centre_x(g), cy = centre_y(g);
      if (walk) {
        while (below < edges && !(cy < ys[static_cast<std::size_t>(below)])) ++below;
      } else {
        below = std::upper_bound(ys.begin(), ys.end(), cy) - ys.begin();
      }
      if (cx < table.box.left || cx > table.box.right) continue;
      auto sx = std::upper_bound(xs.begin(), xs.end(), cx) - xs.begin() - 1;
      auto sy = below - 1;
      sx = std::clamp<std::ptrdiff_t>(sx, 0, static_cast<std::ptrdiff_t>(width) - 1);
      sy = std::clamp<std::ptrdiff_t>(sy, 0, static_cast<std::ptrdiff_t>(height) - 1);
      cell_of[static_cast<std::size_t>(it - first)] =
          slot_cell[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx)];
    }
  } else {
    // Too many slots for a sparse, sprawling table: each cell looks at the glyphs of its rows.
    for (std::size_t i = 0; i < table.cells.size(); ++i) {
      const Rect& c = table.cells[i];
      auto from = std::lower_bound(
          first, last, c.top, [&](std::size_t g, double v) { return centre_y(glyphs[g]) < v; });
      for (auto it = from; it != last && centre_y(glyphs[*it]) <= c.bottom; ++it) {
        int& cell = cell_of[static_cast<std::size_t>(it - first)];
        const double cx = centre_x(glyphs[*it]);
        if (cell < 0 && cx >= c.left && cx <= c.right) cell = static_cast<int>(i);
      }
    }
  }
  // All of them grouped by cell, keeping their order (a counting sort).
  for (int cell : cell_of)
    if (cell >= 0) ++out.starts[static_cast<std::size_t>(cell) + 1];
  for (std::size_t i = 1; i < out.starts.size(); ++i) out.starts[i] += out.starts[i - 1];
  out.glyphs.resize(out.starts.back());
  std::vector<std::size_t> next(out.starts.begin(), out.starts.end() - 1);
  for (std::size_t k = 0; k < cell_of.size(); ++k)
    if (cell_of[k] >= 0)
      out.glyphs[next[static_cast<std::size_t>(cell_of[k])]++] =
          first[static_cast<std::ptrdiff_t>(k)];
  return out;
}

namespace {

// A table's columns (distinct left edges of its cells) and rows (distinct top edges), ascending.
struct GridLines {
  std::vector<double> lefts, tops;
};

GridLines grid_lines(const TableCells& table) {
  GridLines lines;
  lines.lefts.reserve(table.cells.size());
  lines.tops.reserve(table.cells.size());
  for (const Rect& c : table.cells) {
    add_edge(lines.lefts, c.left);
    add_edge(lines.tops, c.top);
  }
  lines.lefts = distinct(std::move(lines.lefts));
  lines.tops = distinct(std::move(lines.tops));
  return lines;
}

bool lines_fit(const GridLines& lines) {
  const std::size_t columns = lines.lefts.size(), rows = lines.tops.size();
  return columns == 0 || rows <= MAX_GRID_SLOTS / columns;
}

Table grid_on(const TableCells& table, const std::vector<std::string>& texts,
              const GridLines& lines) {
  Table out;
  out.left = table.box.left;
  out.top = table.box.top;
  out.right = table.box.right;
  out.bottom = table.box.bottom;
  const std::vector<double>&lefts = lines.lefts, &tops = lines.tops;
  out.rows.assign(tops.size(), std::vector<std::optional<std::string>>(lefts.size()));
  const bool hinted = !has_nan(lefts) && !has_nan(tops);
  std::size_t row = 0, column = 0;  // the cell before's, as hints
  for (std::size_t i = 0; i < table.cells.size(); ++i) {
    const Rect& c = table.cells[i];
    row = hinted ? index_near(tops, c.top, row) : index_of(tops, c.top);
    column = hinted ? index_near(lefts, c.left, column + 1) : index_of(lefts, c.left);
    out.rows[row][column] = i < texts.size() ? texts[i] : "";
  }
  return out;
}

}  // namespace

bool grid_fits(const TableCells& table) {
  return lines_fit(grid_lines(table));
}

Table make_grid(const TableCells& table, const std::vector<std::string>& texts) {
  return grid_on(table, texts, grid_lines(table));
}

std::vector<Table> read_tables(const std::vector<TableCells>& tables,
                               const std::vector<Glyph>& glyphs,
                               const std::vector<std::size_t>& by_centre) {
  std::vector<Table> out;
  out.reserve(tables.size());
  for (const TableCells& table : tables) {
    const GridLines lines = grid_lines(table);
    if (!lines_fit(lines)) continue;
    std::vector<std::string> texts;
    texts.reserve(table.cells.size());
    CellGlyphs members = glyphs_in_cells(table, glyphs, by_centre);
    for (std::size_t i = 0; i < table.cells.size(); ++i)
      texts.push_back(block_text(glyphs, members.of(i)));
    out.push_back(grid_on(table, texts, lines));
  }
  return out;
}

}  // namespace form26as::pdf
