// Reading characters as lines and cells, and laying cells out as a grid.
#include <gtest/gtest.h>

#include <numeric>

#include "pdf/grid.h"
#include "pdf/text_lines.h"

using namespace form26as::pdf;

namespace {

constexpr double SIZE = 7;

// Glyphs of a word set at (x, baseline) in a 7 pt font with 4 pt wide characters and no gaps;
// boxes like a real font's (ascender 0.93, descender 0.24).
void word(std::vector<Glyph>& out, double x, double baseline, std::u32string_view text,
          double size = SIZE, double advance = 4) {
  for (char32_t c : text) {
    out.push_back({c, {x, baseline - 0.93 * size, x + advance, baseline + 0.24 * size}, size});
    x += advance;
  }
}

std::string read(const std::vector<Glyph>& glyphs) {
  std::vector<std::size_t> all(glyphs.size());
  std::iota(all.begin(), all.end(), 0);
  return block_text(glyphs, std::span<std::size_t>(all));
}

}  // namespace

TEST(CellText, SpacesMarksAndLineBreaks) {
  struct Case {
    const char* what;
    std::vector<Glyph> glyphs;
    std::string want;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, std::string want, auto&& draw) {
    Case c{what, {}, std::move(want)};
    draw(c.glyphs);
    cases.push_back(std::move(c));
  };
  add("explicit space glyphs are kept, two of them too", "PAN of  Deductor",
      [](auto& g) { word(g, 10, 100, U"PAN of  Deductor"); });
  add("a wide gap reads as one space", "Sr. No.", [](auto& g) {
    word(g, 10, 100, U"Sr.");
    word(g, 10 + 12 + 3, 100, U"No.");
  });
  add("a narrow gap (kerning) reads as nothing", "Total", [](auto& g) {
    word(g, 10, 100, U"To");
    word(g, 10 + 8 + 0.5, 100, U"tal");
  });
  add("a small raised mark after a word is a word of its own", "Section 1", [](auto& g) {
    word(g, 10, 100, U"Section");
    word(g, 10 + 28, 97, U"1", 5, 2.8);
  });
  add("a small mark after a space glyph gets no second space", "Total Tax Deducted #", [](auto& g) {
    word(g, 10, 100, U"Total Tax Deducted");
    word(g, 10 + 18 * 4, 100, U" #", 5, 2.5);
  });
  add("marks of the same size stay attached", "Remarks**",
      [](auto& g) { word(g, 10, 100, U"Remarks**"); });
  add("lines top to bottom joined by a line break", "Total Amount Paid/\nCredited", [](auto& g) {
    word(g, 10, 108, U"Credited");  // drawn first, read second
    word(g, 10, 100, U"Total Amount Paid/");
  });
  add("characters read left to right whatever the drawing order", "AB", [](auto& g) {
    word(g, 14, 100, U"B");
    word(g, 10, 100, U"A");
  });
  add("no characters, empty text", "", [](auto&) {});
  for (const auto& c : cases) EXPECT_EQ(read(c.glyphs), c.want) << c.what;
}

TEST(CellText, LinesOfAPageHaveTheirTops) {
  std::vector<Glyph> glyphs;
  word(glyphs, 10, 100, U"PART-I");
  word(glyphs, 200, 100.5, U"right");  // same line, slightly off baseline
  word(glyphs, 10, 115, U"next");
  auto order = order_by_centre(glyphs);
  const auto lines = text_lines(glyphs, order);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "PART-I right");
  EXPECT_DOUBLE_EQ(lines[0].top, 100 - 0.93 * SIZE);
  EXPECT_EQ(lines[1].text, "next");
  EXPECT_DOUBLE_EQ(lines[1].top, 115 - 0.93 * SIZE);
}

TEST(CellText, NonAsciiIsUtf8) {
  std::vector<Glyph> glyphs;
  word(glyphs, 10, 100, U"₹ 5 é 𝟙");
  EXPECT_EQ(read(glyphs), "₹ 5 é 𝟙");
}

TEST(Grid, GlyphsGoToTheCellHoldingTheirCentre) {
  // Two cells side by side; the second spans two rows of the first column.
  TableCells table{{0, 0, 100, 40}, {{0, 0, 50, 20}, {50, 0, 100, 40}, {0, 20, 50, 40}}};
  std::vector<Glyph> glyphs;
  word(glyphs, 45, 14, U"ab");  // centres at 47 and 51: "b" overhangs into the next cell
  word(glyphs, 10, 34, U"c");
  word(glyphs, 70, 34, U"d");   // lower half of the spanning cell
  word(glyphs, 120, 14, U"e");  // outside the table
  std::vector<std::size_t> by_centre(glyphs.size());
  std::iota(by_centre.begin(), by_centre.end(), 0);
  std::stable_sort(by_centre.begin(), by_centre.end(), [&](std::size_t a, std::size_t b) {
    return glyphs[a].box.top + glyphs[a].box.bottom < glyphs[b].box.top + glyphs[b].box.bottom;
  });
  CellGlyphs members = glyphs_in_cells(table, glyphs, by_centre);
  ASSERT_EQ(members.starts.size(), 4u);
  auto list = [&](std::size_t cell) {
    auto span = members.of(cell);
    return std::vector<std::size_t>(span.begin(), span.end());
  };
  EXPECT_EQ(list(0), (std::vector<std::size_t>{0}));
  EXPECT_EQ(list(1), (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(list(2), (std::vector<std::size_t>{2}));
}

TEST(Grid, CentresOnRowEdgesGoToTheRowBelowTheLastEdgeToTheLastRow) {
  // Three rows of one column. Centres on an inner edge belong to the row below it, on the top
  // edge to the first row, on the bottom edge to the last; glyphs sharing a centre, and one
  // beside the table between them, must not throw the rows of the rest off.
  TableCells table{{0, 0, 50, 30}, {{0, 0, 50, 10}, {0, 10, 50, 20}, {0, 20, 50, 30}}};
  const double centres[] = {0, 10, 10, 15, 20, 20, 30};
  std::vector<Glyph> glyphs;
  for (double y : centres) glyphs.push_back({U'x', {10, y - 2, 14, y + 2}, 4});
  glyphs[3].box.left = 60, glyphs[3].box.right = 64;  // beside the table
  const auto order = order_by_centre(glyphs);
  CellGlyphs members = glyphs_in_cells(table, glyphs, order);
  auto list = [&](std::size_t cell) {
    auto span = members.of(cell);
    return std::vector<std::size_t>(span.begin(), span.end());
  };
  EXPECT_EQ(list(0), (std::vector<std::size_t>{0}));
  EXPECT_EQ(list(1), (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(list(2), (std::vector<std::size_t>{4, 5, 6}));
}

TEST(Grid, AbsentWhereNoCellStartsEmptyWhereACellHasNoText) {
  // Row 1: a cell over columns 1-3, then column 4. Row 2: four cells, the third without text.
  TableCells table{{0, 0, 40, 20},
                   {{0, 0, 30, 10},
                    {30, 0, 40, 10},
                    {0, 10, 10, 20},
                    {10, 10, 20, 20},
                    {20, 10, 30, 20},
                    {30, 10, 40, 20}}};
  const Table t = make_grid(table, {"Name", "TAN", "1", "A", "", "X"});
  using C = std::optional<std::string>;
  const std::vector<std::vector<C>> want = {{"Name", std::nullopt, std::nullopt, "TAN"},
                                            {"1", "A", "", "X"}};
  EXPECT_EQ(t.rows, want);
  EXPECT_EQ((Rect{t.left, t.top, t.right, t.bottom}), (Rect{0, 0, 40, 20}));
}

TEST(Grid, ARowSpanLeavesAbsentBelow) {
  TableCells table{{0, 0, 20, 20}, {{0, 0, 10, 20}, {10, 0, 20, 10}, {10, 10, 20, 20}}};
  const Table t = make_grid(table, {"Sr", "a", "b"});
  using C = std::optional<std::string>;
  const std::vector<std::vector<C>> want = {{"Sr", "a"}, {std::nullopt, "b"}};
  EXPECT_EQ(t.rows, want);
}

TEST(Grid, SprawlingTablesStayWithinBounds) {
  // Cells meeting corner to corner down a diagonal form one table whose grid is n x n.
  auto staircase = [](int n) {
    TableCells t{{0, 0, 20.0 * n, 20.0 * n}, {}};
    for (int i = 0; i < n; ++i)
      t.cells.push_back({20.0 * i, 20.0 * i, 20.0 * (i + 1), 20.0 * (i + 1)});
    return t;
  };
  std::vector<Glyph> glyphs;
  word(glyphs, 3, 14, U"a");                              // in the first cell
  word(glyphs, 20.0 * 1500 + 3, 20.0 * 1500 + 14, U"b");  // in cell 1500
  word(glyphs, 20.0 * 1500 + 3, 20.0 * 1499 + 14, U"c");  // beside the stairs: in no cell
  auto order = order_by_centre(glyphs);

  // A small staircase reads as a grid with one cell per row.
  const auto small = read_tables({staircase(3)}, glyphs, order);
  ASSERT_EQ(small.size(), 1u);
  using C = std::optional<std::string>;
  EXPECT_EQ(small[0].rows, (std::vector<std::vector<C>>{{"a", std::nullopt, std::nullopt},
                                                        {std::nullopt, "", std::nullopt},
                                                        {std::nullopt, std::nullopt, ""}}));

  // A huge one would need a grid of 2,100 x 2,100 slots: left out, but its cells still find
  // their glyphs (without a slot grid).
  const TableCells big = staircase(2100);
  EXPECT_FALSE(grid_fits(big));
  EXPECT_TRUE(read_tables({big}, glyphs, order).empty());
  CellGlyphs members = glyphs_in_cells(big, glyphs, order);
  std::size_t assigned = 0;
  for (std::size_t i = 0; i < big.cells.size(); ++i) assigned += members.of(i).size();
  EXPECT_EQ(assigned, 2u);
  ASSERT_EQ(members.of(0).size(), 1u);
  EXPECT_EQ(glyphs[members.of(0)[0]].ch, U'a');
  ASSERT_EQ(members.of(1500).size(), 1u);
  EXPECT_EQ(glyphs[members.of(1500)[0]].ch, U'b');
}

TEST(Grid, CellsInAnyOrderGiveTheSameGridAndTheSameGlyphs) {
  // Row 1: a cell over two columns, then one; row 2: three cells; row 3: one cell spanning two
  // rows beside two. A table's cells mostly come row by row, left to right, and are looked up
  // from the cell before; here they also come backwards and shuffled.
  const std::vector<Rect> cells = {{0, 0, 20, 10},   {20, 0, 30, 10},  {0, 10, 10, 20},
                                   {10, 10, 20, 20}, {20, 10, 30, 20}, {0, 20, 10, 40},
                                   {10, 20, 30, 30}, {10, 30, 30, 40}};
  const std::vector<std::string> texts = {"a", "b", "c", "d", "e", "f", "g", "h"};
  std::vector<Glyph> glyphs;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Rect& c = cells[i];
    const double x = (c.left + c.right) / 2 - 2, y = (c.top + c.bottom) / 2;
    glyphs.push_back({static_cast<char32_t>(U'a' + i), {x, y - 2, x + 4, y + 2}, 4});
  }
  const auto order = order_by_centre(glyphs);
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {4, 0, 7, 2, 5, 1, 6, 3}};
  std::optional<Table> first;
  for (const auto& permutation : orders) {
    TableCells table{{0, 0, 30, 40}, {}};
    std::vector<std::string> permuted;
    for (std::size_t i : permutation) {
      table.cells.push_back(cells[i]);
      permuted.push_back(texts[i]);
    }
    // Each cell finds the glyph drawn in its middle, whatever its place in the list.
    CellGlyphs members = glyphs_in_cells(table, glyphs, order);
    for (std::size_t k = 0; k < permutation.size(); ++k) {
      ASSERT_EQ(members.of(k).size(), 1u);
      EXPECT_EQ(members.of(k)[0], permutation[k]);
    }
    const Table grid = make_grid(table, permuted);
    if (!first) {
      using C = std::optional<std::string>;
      const std::vector<std::vector<C>> want = {{"a", std::nullopt, "b"},
                                                {"c", "d", "e"},
                                                {"f", "g", std::nullopt},
                                                {std::nullopt, "h", std::nullopt}};
      EXPECT_EQ(grid.rows, want);
      first = grid;
    } else {
      EXPECT_EQ(grid.rows, first->rows);
    }
  }
}

TEST(CellText, GlyphsOrderedByCentreKeepTheirOrderOnTies) {
  // Pages come in runs of ascending centres; equal centres must keep the drawing order, as a
  // stable sort keeps it. Cases: none, one, sorted, reversed, and runs of few distinct centres
  // (many ties across runs).
  std::vector<std::vector<double>> cases = {{}, {5}, {1, 2, 2, 3}, {9, 7, 7, 3, 1}};
  std::uint32_t seed = 26;
  for (int n : {7, 100, 1001}) {
    std::vector<double> centres;
    for (int i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      centres.push_back(static_cast<double>((seed >> 16) % 13));
    }
    cases.push_back(centres);
  }
  for (const auto& centres : cases) {
    std::vector<Glyph> glyphs;
    for (double y : centres) glyphs.push_back({U'x', {0, y - 1, 4, y + 1}, 2});
    std::vector<std::size_t> want(glyphs.size());
    std::iota(want.begin(), want.end(), 0);
    std::stable_sort(want.begin(), want.end(),
                     [&](std::size_t a, std::size_t b) { return centres[a] < centres[b]; });
    EXPECT_EQ(order_by_centre(glyphs), want) << centres.size() << " glyphs";
  }
}
