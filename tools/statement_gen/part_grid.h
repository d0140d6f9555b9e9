// The rows of a part's grid as the portal lays them out, for any writer of the statement (the
// cairo drawing, the HTML view).
//
//   bool part_grid_rows(part, layout, add)   hands every row of the part's grid to add, in order
#pragma once

#include <functional>

#include "statement_gen/canvas.h"
#include "statement_gen/part_layouts.h"
#include "statement_gen/statement.h"

namespace form26as::gen {

inline constexpr double BLANK_ROW = 20;  // an empty part's blank row, in points

// A header row of the layout, every cell filled.
GridRow header_row(const HeaderRow& cells, Colour fill, Colour colour, bool bold);

// Hands the rows of the part's grid to add: per party its header, its row, the transaction
// header and its transactions (a flat part: the header and its rows; an empty part: the header
// rows and a blank row), then the Gross Total row where the part has one. Returns whether the
// part is empty ("No Transactions Present" goes below the grid). Throws ShapeError for rows longer
// than the layout's.
bool part_grid_rows(const PartSection& part, const PartLayout& layout,
                    const std::function<void(GridRow)>& add);

}  // namespace form26as::gen
