#include "pdf/cells.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <optional>
#include <span>
#include <utility>

#include "pdf/rulings.h"

namespace form26as::pdf {
namespace {

// Candidate edges tried from one corner before giving up on it; keeps hostile drawings linear.
constexpr std::size_t MAX_CANDIDATES = 16;

// The index of the span at one position that could cover `at`: the last one starting at or
// before at + JOIN_TOLERANCE, or none.
const Span* span_at(const std::vector<Span>& spans, double at) {
  auto it = std::upper_bound(spans.begin(), spans.end(), at + JOIN_TOLERANCE,
                             [](double v, const Span& s) { return v < s.from; });
  if (it == spans.begin()) return nullptr;
  return &*(it - 1);
}

bool covers(const std::vector<Span>& spans, double a, double b) {
  const Span* s = span_at(spans, a);
  return s != nullptr && s->to >= b - JOIN_TOLERANCE;
}

std::size_t position_of(const std::vector<double>& positions, double v) {
  return static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), v) -
                                  positions.begin());
}

struct DisjointSets {
  std::vector<std::size_t> parent;
  explicit DisjointSets(std::size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  std::size_t find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

}  // namespace

RulingIndex index_rulings(const std::vector<Ruling>& merged) {
  RulingIndex index;
  for (const Ruling& r : merged) {
    auto& positions = r.horizontal ? index.ys : index.xs;
    auto& spans = r.horizontal ? index.horizontal : index.vertical;
    if (positions.empty() || positions.back() != r.pos) {
      positions.push_back(r.pos);
      spans.emplace_back();
    }
    spans.back().push_back({r.from, r.to});
  }
  return index;
}

bool covers_horizontal(const RulingIndex& index, std::size_t row, double a, double b) {
  return covers(index.horizontal[row], a, b);
}

bool covers_vertical(const RulingIndex& index, std::size_t column, double a, double b) {
  return covers(index.vertical[column], a, b);
}

std::vector<Point> find_intersections(const RulingIndex& index) {
  std::vector<Point> out;
  for (std::size_t row = 0; row < index.ys.size(); ++row) {
    const double y = index.ys[row];
    std::size_t last_column = index.xs.size();  // spans at one y are disjoint but may share an x
    for (const Span& span : index.horizontal[row]) {
      auto first = std::lower_bound(index.xs.begin(), index.xs.end(), span.from - JOIN_TOLERANCE);
      for (auto it = first; it != index.xs.end() && *it <= span.to + JOIN_TOLERANCE; ++it) {
        const auto column = static_cast<std::size_t>(it - index.xs.begin());
        if (column == last_column) continue;
        const Span* v = span_at(index.vertical[column], y);
        if (v != nullptr && v->to >= y - JOIN_TOLERANCE) {
          out.push_back({*it, y});
          last_column = column;
        }
      }
    }
  }
  return out;  // rows ascending, x ascending within a row
}

namespace {

// Lists of indices, all in one array: list i is items[starts[i]] .. items[starts[i + 1]].
struct Lists {
  std::vector<std::size_t> starts, items;
  std::size_t count() const { return starts.size() - 1; }
  std::span<const std::size_t> of(std::size_t i) const {
    return {items.data() + starts[i], starts[i + 1] - starts[i]};
  }
};

// The places' columns listed by row (or, `by_column`, their rows by column), each list sorted.
Lists lists_of(std::size_t count, const std::vector<std::pair<std::size_t, std::size_t>>& places,
               bool by_column) {
  Lists lists;
  lists.starts.assign(count + 1, 0);
  for (const auto& [row, column] : places) ++lists.starts[(by_column ? column : row) + 1];
  for (std::size_t i = 1; i <= count; ++i) lists.starts[i] += lists.starts[i - 1];
  lists.items.resize(places.size());
  std::vector<std::size_t> next(lists.starts.begin(), lists.starts.end() - 1);
  for (const auto& [row, column] : places)
    lists.items[next[by_column ? column : row]++] = by_column ? row : column;
  for (std::size_t i = 0; i < count; ++i)
    std::sort(lists.items.begin() + static_cast<std::ptrdiff_t>(lists.starts[i]),
              lists.items.begin() + static_cast<std::ptrdiff_t>(lists.starts[i + 1]));
  return lists;
}

// A cell's edges as indices into the index's ys (top, bottom) and xs (left, right).
struct CellEdges {
  std::size_t top, left, bottom, right;
};

// find_cells, also giving each cell's edges as indices when `edges` is not null.
std::vector<Rect> cells_with_edges(const RulingIndex& index,
                                   const std::vector<Point>& intersections,
                                   std::vector<CellEdges>* edges) {
  // Intersections by row and by column, as indices into ys / xs, each set of lists in one array.
  std::vector<std::pair<std::size_t, std::size_t>> places;  // (row, column)
  places.reserve(intersections.size());
  for (const Point& p : intersections) {
    const std::size_t row = position_of(index.ys, p.y), column = position_of(index.xs, p.x);
    if (row >= index.ys.size() || column >= index.xs.size()) continue;
    places.emplace_back(row, column);
  }
  const Lists rows = lists_of(index.ys.size(), places, false);
  const Lists columns = lists_of(index.xs.size(), places, true);

  // For each intersection, the next one along its row from which a ruling goes down, and the
  // next one down its column from which a ruling goes right; candidates are then visited in
  // time proportional to their number, however many tees lie between them. A list of n places
  // has n + 1 entries here (the last: none), from `starts[i] + i`.
  const auto next_of = [](const Lists& lists, const std::vector<std::vector<Span>>& across,
                          const std::vector<double>& at) {
    std::vector<std::size_t> next(lists.items.size() + lists.count());
    for (std::size_t i = 0; i < lists.count(); ++i) {
      const std::span<const std::size_t> list = lists.of(i);
      std::size_t* out = next.data() + lists.starts[i] + i;
      out[list.size()] = list.size();
      for (std::size_t k = list.size(); k-- > 0;) {
        const Span* s = span_at(across[list[k]], at[i]);
        out[k] = s != nullptr && s->to > at[i] + JOIN_TOLERANCE ? k : out[k + 1];
      }
    }
    return next;
  };
  const std::vector<std::size_t> next_down = next_of(rows, index.vertical, index.ys);
  const std::vector<std::size_t> next_right = next_of(columns, index.horizontal, index.xs);

  std::vector<Rect> cells;
  std::vector<std::size_t> rights;
  for (std::size_t row = 0; row < rows.count(); ++row) {
    const double top = index.ys[row];
    const std::span<const std::size_t> in_row = rows.of(row);
    const std::size_t* next_in_row = next_down.data() + rows.starts[row] + row;
    for (std::size_t i = 0; i < in_row.size(); ++i) {
      const std::size_t column = in_row[i];
      const double left = index.xs[column];
      // Corners to the right along the top edge from which a ruling goes down, found as the
      // pairs below ask for them: most cells close on the first pair.
      rights.clear();
      std::size_t k_right = next_in_row[i + 1];
      bool rights_end = false;
      const auto more_rights = [&] {
        if (rights_end || k_right >= in_row.size() || rights.size() >= MAX_CANDIDATES ||
            !covers_horizontal(index, row, left, index.xs[in_row[k_right]])) {
          rights_end = true;
          return false;
        }
        rights.push_back(in_row[k_right]);
        k_right = next_in_row[k_right + 1];
        return true;
      };
      if (!more_rights()) continue;
      // Corners below along the left edge from which a ruling goes right, nearest first; the
      // first (down, right) pair whose other two sides are covered closes the cell.
      const std::span<const std::size_t> in_column = columns.of(column);
      const std::size_t* next_in_column = next_right.data() + columns.starts[column] + column;
      const auto self = static_cast<std::size_t>(
          std::lower_bound(in_column.begin(), in_column.end(), row) - in_column.begin());
      std::size_t downs = 0;
      bool found = false;
      for (std::size_t k = next_in_column[self + 1];
           !found && k < in_column.size() && downs < MAX_CANDIDATES; k = next_in_column[k + 1]) {
        if (!covers_vertical(index, column, top, index.ys[in_column[k]])) break;
        ++downs;
        const std::size_t down = in_column[k];
        const double bottom = index.ys[down];
        for (std::size_t r = 0; r < rights.size() || more_rights(); ++r) {
          const double x = index.xs[rights[r]];
          if (covers_horizontal(index, down, left, x) &&
              covers_vertical(index, rights[r], top, bottom)) {
            cells.push_back({left, top, x, bottom});
            if (edges != nullptr) edges->push_back({row, column, down, rights[r]});
            found = true;
            break;
          }
        }
      }
    }
  }
  return cells;  // by top, then left
}

// The tables of cells whose corners are joined in `sets`: in the order of their first cell,
// then sorted by their boxes.
std::vector<TableCells> tables_of(const std::vector<Rect>& cells, DisjointSets& sets) {
  std::vector<std::size_t> table_of_root(cells.size(), cells.size());
  std::vector<TableCells> tables;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    std::size_t& t = table_of_root[sets.find(i)];
    if (t == cells.size()) {
      t = tables.size();
      tables.push_back({cells[i], {}});
    }
    TableCells& table = tables[t];
    table.cells.push_back(cells[i]);
    table.box.left = std::min(table.box.left, cells[i].left);
    table.box.top = std::min(table.box.top, cells[i].top);
    table.box.right = std::max(table.box.right, cells[i].right);
    table.box.bottom = std::max(table.box.bottom, cells[i].bottom);
  }
  std::stable_sort(tables.begin(), tables.end(), [](const TableCells& a, const TableCells& b) {
    return a.box.top != b.box.top ? a.box.top < b.box.top : a.box.left < b.box.left;
  });
  return tables;
}

bool strictly_ascending(const std::vector<double>& values) {
  return std::adjacent_find(values.begin(), values.end(),
                            [](double a, double b) { return !(a < b); }) == values.end();
}

// The most slots the corner grid of group_by_edges may have; past it group_tables sorts.
// A page's tables use a few thousand; a sprawling drawing is left to the sort.
constexpr std::size_t MAX_CORNER_SLOTS = std::size_t{1} << 16;

// group_tables without its sort, from the cells' edge indices: when the index's positions
// strictly ascend, two corners are equal doubles exactly when their indices are equal, so a
// grid of corner slots joins the same cells. Nothing when that does not hold or the grid is
// too large.
std::optional<std::vector<TableCells>> group_by_edges(const RulingIndex& index,
                                                      const std::vector<Rect>& cells,
                                                      const std::vector<CellEdges>& edges) {
  const std::size_t width = index.xs.size(), height = index.ys.size();
  if (width == 0 || height > MAX_CORNER_SLOTS / width || cells.size() >= UINT32_MAX) {
    return std::nullopt;
  }
  if (!strictly_ascending(index.xs) || !strictly_ascending(index.ys)) return std::nullopt;
  const auto none = static_cast<std::uint32_t>(cells.size());
  std::vector<std::uint32_t> first_cell(width * height, none);
  DisjointSets sets(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const CellEdges& e = edges[i];
    for (std::size_t slot : {e.top * width + e.left, e.top * width + e.right,
                             e.bottom * width + e.left, e.bottom * width + e.right}) {
      if (first_cell[slot] == none) {
        first_cell[slot] = static_cast<std::uint32_t>(i);
      } else {
        sets.join(i, first_cell[slot]);
      }
    }
  }
  return tables_of(cells, sets);
}

}  // namespace

std::vector<Rect> find_cells(const RulingIndex& index, const std::vector<Point>& intersections) {
  return cells_with_edges(index, intersections, nullptr);
}

std::vector<TableCells> group_tables(const std::vector<Rect>& cells) {
  // Every corner of every cell, sorted so that equal corners (equal doubles: they come from the
  // same snapped positions) lie next to each other; cells meeting at a corner are joined.
  struct Corner {
    double x, y;
    std::size_t cell;
  };
  std::vector<Corner> corners;
  corners.reserve(cells.size() * 4);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Rect& c = cells[i];
    corners.push_back({c.left, c.top, i});
    corners.push_back({c.right, c.top, i});
    corners.push_back({c.left, c.bottom, i});
    corners.push_back({c.right, c.bottom, i});
  }
  std::sort(corners.begin(), corners.end(),
            [](const Corner& a, const Corner& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  DisjointSets sets(cells.size());
  for (std::size_t k = 1; k < corners.size(); ++k)
    if (corners[k].x == corners[k - 1].x && corners[k].y == corners[k - 1].y)
      sets.join(corners[k].cell, corners[k - 1].cell);

  return tables_of(cells, sets);
}

std::vector<TableCells> find_tables(std::vector<Ruling> rulings) {
  const RulingIndex index = index_rulings(merge_rulings(std::move(rulings)));
  std::vector<CellEdges> edges;
  std::vector<Rect> cells = cells_with_edges(index, find_intersections(index), &edges);
  if (auto tables = group_by_edges(index, cells, edges)) return std::move(*tables);
  return group_tables(cells);
}

}  // namespace form26as::pdf
