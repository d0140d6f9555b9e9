/*
 * Orders a page's glyphs by vertical centre once, then builds the lines, the joined text and the
 * tables from that order.
 */
#include "pdf/page_reader.h"

#include "pdf/cells.h"
#include "pdf/grid.h"
#include "pdf/text_lines.h"

namespace form26as::pdf {

Page read_page(int index, const PageDrawing& drawing) {
  Page page;
  page.index = index;
  const auto by_centre = order_by_centre(drawing.glyphs);
  // A copy, because text_lines reorders it in place and read_tables still gets the centre order.
  std::vector<std::size_t> order = by_centre;
  page.lines = text_lines(drawing.glyphs, order);
  for (std::size_t i = 0; i < page.lines.size(); ++i) {
    if (i > 0) page.text.push_back('\n');
    page.text += page.lines[i].text;
  }
  page.tables = read_tables(find_tables(drawing.rulings), drawing.glyphs, by_centre);
  return page;
}

}  // namespace form26as::pdf
