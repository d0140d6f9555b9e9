#include "pdf/page_reader.h"

#include "pdf/cells.h"
#include "pdf/grid.h"
#include "pdf/text_lines.h"

namespace form26as::pdf {

Page read_page(int index, const PageDrawing& drawing) {
  Page page;
  page.index = index;
  const auto lines = group_lines(drawing.glyphs);
  page.lines.reserve(lines.size());
  for (const GlyphLine& line : lines) {
    page.lines.push_back({line_text(drawing.glyphs, line), line.top});
    if (!page.text.empty() || page.lines.size() > 1) page.text.push_back('\n');
    page.text += page.lines.back().text;
  }
  page.tables = read_tables(find_tables(drawing.rulings), drawing.glyphs);
  return page;
}

}  // namespace form26as::pdf
