// A table's grid: its rows and columns from the cells' edges and each cell's text.
#pragma once

#include <vector>

#include "pdf/document.h"
#include "pdf/geometry.h"

namespace form26as::pdf {

// For each cell of the table, the indices of the glyphs whose centre lies inside it. The
// glyph list given must be sorted by vertical centre (`by_centre` lists indices in that order).
std::vector<std::vector<std::size_t>> glyphs_in_cells(const TableCells& table,
                                                      const std::vector<Glyph>& glyphs,
                                                      const std::vector<std::size_t>& by_centre);

// The grid of a table: columns are the distinct left edges of its cells, rows the distinct top
// edges; each row holds, column by column, the text of the cell starting there (texts[i] for
// cells[i]) or absent where no cell starts.
Table make_grid(const TableCells& table, const std::vector<std::string>& texts);

// The tables of a page with their cell texts, in the order given.
std::vector<Table> read_tables(const std::vector<TableCells>& tables,
                               const std::vector<Glyph>& glyphs);

}  // namespace form26as::pdf
