// A table's grid: its rows and columns from the cells' edges and each cell's text.
#pragma once

#include <span>
#include <vector>

#include "pdf/document.h"
#include "pdf/geometry.h"

namespace form26as::pdf {

// The most slots a table's grid (rows x columns) may have. Real tables stay far below; a
// drawing whose cells sprawl corner to corner across huge coordinates would ask for a grid
// quadratic in its cells.
inline constexpr std::size_t MAX_GRID_SLOTS = std::size_t{1} << 22;

// The glyphs of each cell of a table, all in one array: cell i holds
// glyphs[starts[i]] .. glyphs[starts[i + 1]] (indices into the page's glyphs, by vertical centre).
struct CellGlyphs {
  std::vector<std::size_t> glyphs;
  std::vector<std::size_t> starts;  // one more than the cells
  std::span<std::size_t> of(std::size_t cell) {
    return {glyphs.data() + starts[cell], starts[cell + 1] - starts[cell]};
  }
};

// For each cell of the table, the glyphs whose centre lies inside it; `by_centre` lists the
// glyph indices ordered by vertical centre (as order_by_centre gives them).
CellGlyphs glyphs_in_cells(const TableCells& table, const std::vector<Glyph>& glyphs,
                           const std::vector<std::size_t>& by_centre);

// Whether the table's grid (distinct tops x distinct lefts of its cells) stays within
// MAX_GRID_SLOTS.
bool grid_fits(const TableCells& table);

// The grid of a table: columns are the distinct left edges of its cells, rows the distinct top
// edges; each row holds, column by column, the text of the cell starting there (texts[i] for
// cells[i]) or absent where no cell starts.
Table make_grid(const TableCells& table, const std::vector<std::string>& texts);

// The tables of a page with their cell texts, in the order given (`by_centre` as from
// order_by_centre); a table whose grid does not fit (grid_fits) is left out.
std::vector<Table> read_tables(const std::vector<TableCells>& tables,
                               const std::vector<Glyph>& glyphs,
                               const std::vector<std::size_t>& by_centre);

}  // namespace form26as::pdf
