// The ruled-table finder and the page reader fed arbitrary drawings. The input is decoded into
// drawing operations (segments, rectangles, whole ruled grids, characters) whose coordinates are
// mostly on a coarse grid, so that rulings meet, and sometimes any float at all; they reach the
// finder through the same functions the MuPDF layer uses, so only drawings MuPDF could hand over
// are tried.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fuzz_util.h"
#include "pdf/cells.h"
#include "pdf/page_reader.h"
#include "pdf/rulings.h"

using namespace form26as;
using form26as::fuzz::fail;
using namespace form26as::pdf;

namespace {

float coordinate(FuzzedDataProvider& in) {
  const std::uint8_t mode = in.ConsumeIntegral<std::uint8_t>();
  if (mode < 200) return static_cast<float>(in.ConsumeIntegral<std::uint8_t>()) * 4.0f;
  if (mode < 240) return static_cast<float>(in.ConsumeIntegral<std::uint16_t>()) / 16.0f - 100.0f;
  const std::uint32_t bits = in.ConsumeIntegral<std::uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;  // any float, infinities and NaN included, as a broken matrix can give
}

Point point(FuzzedDataProvider& in) {
  const float x = coordinate(in), y = coordinate(in);
  return {x, y};
}

void add_grid(FuzzedDataProvider& in, PageDrawing& d) {
  const Point origin = point(in);
  const int rows = in.ConsumeIntegralInRange(1, 30), columns = in.ConsumeIntegralInRange(1, 12);
  const double height = in.ConsumeIntegralInRange(1, 40), width = in.ConsumeIntegralInRange(1, 80);
  const bool boxes = in.ConsumeBool();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const double left = origin.x + c * width, top = origin.y + r * height;
      if (boxes) {
        rulings_from_rect({left, top, left + width, top + height}, d.rulings);
      } else {
        if (auto h = ruling_from_segment({left, top}, {left + width, top})) d.rulings.push_back(*h);
        if (auto v = ruling_from_segment({left, top}, {left, top + height}))
          d.rulings.push_back(*v);
      }
    }
  if (!boxes) {
    const double right = origin.x + columns * width, bottom = origin.y + rows * height;
    if (auto h = ruling_from_segment({origin.x, bottom}, {right, bottom})) d.rulings.push_back(*h);
    if (auto v = ruling_from_segment({right, origin.y}, {right, bottom})) d.rulings.push_back(*v);
  }
}

void add_glyph(FuzzedDataProvider& in, PageDrawing& d) {
  Glyph g;
  const std::uint8_t kind = in.ConsumeIntegral<std::uint8_t>();
  g.ch = kind < 128 ? static_cast<char32_t>(0x20 + kind % 95) : in.ConsumeIntegral<std::uint32_t>();
  const Point at = point(in);
  const float w = coordinate(in) / 16.0f, h = coordinate(in) / 16.0f;
  g.box = {std::min<double>(at.x, at.x + w), std::min<double>(at.y, at.y + h),
           std::max<double>(at.x, at.x + w), std::max<double>(at.y, at.y + h)};
  g.size = std::abs(h);
  // The MuPDF layer drops characters without a finite box.
  if (std::isfinite(g.box.left) && std::isfinite(g.box.right) && std::isfinite(g.box.top) &&
      std::isfinite(g.box.bottom) && std::isfinite(g.size))
    d.glyphs.push_back(g);
}

void check(const Page& page) {
  if (!fuzz::valid_utf8(page.text)) fail("page text is not valid UTF-8");
  double last_top = -INFINITY;
  for (const Table& t : page.tables) {
    if (!(t.top <= t.bottom && t.left <= t.right)) fail("table box upside down");
    if (t.top < last_top) fail("tables out of order");
    last_top = t.top;
    if (t.rows.empty()) fail("table without rows");
    for (const auto& row : t.rows) {
      if (row.size() != t.rows.front().size()) fail("ragged table grid");
      for (const auto& cell : row)
        if (cell && !fuzz::valid_utf8(*cell)) fail("cell text is not valid UTF-8");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  PageDrawing drawing;
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0:
        if (auto r = ruling_from_segment(point(in), point(in))) drawing.rulings.push_back(*r);
        break;
      case 1: {
        const Point a = point(in), b = point(in);
        rulings_from_rect({a.x, a.y, b.x, b.y}, drawing.rulings);
        break;
      }
      case 2:
        add_grid(in, drawing);
        break;
      default:
        add_glyph(in, drawing);
        break;
    }
  }
  const std::vector<TableCells> tables = find_tables(drawing.rulings);
  // find_tables groups cells by their corners' places in the ruling index; the plain grouping
  // compares the corners' coordinates. Both must join the same cells into the same tables.
  const RulingIndex index = index_rulings(merge_rulings(drawing.rulings));
  const std::vector<TableCells> plain = group_tables(find_cells(index, find_intersections(index)));
  if (tables.size() != plain.size()) fail("table count differs from the plain grouping");
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (!(tables[i].box == plain[i].box) || tables[i].cells != plain[i].cells)
      fail("table differs from the plain grouping");
  for (const TableCells& t : tables)
    for (const Rect& c : t.cells)
      if (!(c.left >= t.box.left && c.right <= t.box.right && c.top >= t.box.top &&
            c.bottom <= t.box.bottom))
        fail("cell outside its table's box");
  check(read_page(0, drawing));
  return 0;
}
