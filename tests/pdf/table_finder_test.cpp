// The steps from drawn lines to tables, each on plain data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "pdf/cells.h"
#include "pdf/rulings.h"

using namespace form26as::pdf;

namespace {

Ruling H(double y, double from, double to) {
  return {true, y, from, to};
}
Ruling V(double x, double from, double to) {
  return {false, x, from, to};
}

// The rulings of a full grid with the given column and row edges.
std::vector<Ruling> grid(const std::vector<double>& xs, const std::vector<double>& ys) {
  std::vector<Ruling> out;
  for (double y : ys) out.push_back(H(y, xs.front(), xs.back()));
  for (double x : xs) out.push_back(V(x, ys.front(), ys.back()));
  return out;
}

std::vector<Rect> cells_of(std::vector<Ruling> rulings) {
  const RulingIndex index = index_rulings(merge_rulings(std::move(rulings)));
  return find_cells(index, find_intersections(index));
}

}  // namespace

TEST(Rulings, FromSegmentsAndRectangles) {
  struct SegmentCase {
    Point a, b;
    std::optional<Ruling> want;
  };
  const SegmentCase segments[] = {
      {{10, 20}, {110, 20}, H(20, 10, 110)},
      {{110, 20}, {10, 20}, H(20, 10, 110)},      // direction does not matter
      {{10, 20}, {110, 20.8}, H(20.4, 10, 110)},  // a slight slant is still straight
      {{50, 5}, {50, 95}, V(50, 5, 95)},
      {{10, 20}, {110, 60}, std::nullopt},  // diagonal
      {{10, 20}, {10, 20}, std::nullopt},   // no length
  };
  for (const auto& c : segments) {
    EXPECT_EQ(ruling_from_segment(c.a, c.b), c.want)
        << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
  }

  struct RectCase {
    Rect r;
    std::vector<Ruling> want;
  };
  const RectCase rects[] = {
      {{10, 99.5, 200, 100.5}, {H(100, 10, 200)}},  // thin: a horizontal line
      {{49.7, 10, 50.3, 300}, {V(50, 10, 300)}},    // thin: a vertical line
      {{10, 10, 60, 30}, {H(10, 10, 60), H(30, 10, 60), V(10, 10, 30), V(60, 10, 30)}},
      {{60, 30, 10, 10}, {H(10, 10, 60), H(30, 10, 60), V(10, 10, 30), V(60, 10, 30)}},
      {{10, 10, 11, 11}, {}},  // a dot
  };
  for (const auto& c : rects) {
    std::vector<Ruling> got;
    rulings_from_rect(c.r, got);
    EXPECT_EQ(got, c.want) << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
  }
}

TEST(Rulings, MergeSnapsAndJoins) {
  struct Case {
    const char* what;
    std::vector<Ruling> in, want;
  };
  const Case cases[] = {
      {"collinear pieces meeting end to end", {H(10, 0, 50), H(10, 50, 100)}, {H(10, 0, 100)}},
      {"overlapping pieces", {H(10, 0, 60), H(10, 40, 100)}, {H(10, 0, 100)}},
      {"a small gap is closed", {H(10, 0, 50), H(10, 52.5, 100)}, {H(10, 0, 100)}},
      {"a wide gap is kept", {H(10, 0, 50), H(10, 54, 100)}, {H(10, 0, 50), H(10, 54, 100)}},
      {"nearly collinear snap to their mean", {H(10, 0, 50), H(12, 50, 100)}, {H(11, 0, 100)}},
      {"further apart stay apart",
       {H(10, 0, 100), H(13.5, 0, 100)},
       {H(10, 0, 100), H(13.5, 0, 100)}},
      {"contained piece vanishes", {V(5, 0, 100), V(5, 20, 30)}, {V(5, 0, 100)}},
      {"orientations never mix; output sorted",
       {V(5, 0, 100), H(20, 0, 10), H(5, 0, 100)},
       {H(5, 0, 100), H(20, 0, 10), V(5, 0, 100)}},
      {"filled cells 0.05 apart share one edge",
       {V(496.14, 0, 20), V(496.19, 0, 20)},
       {V(496.165, 0, 20)}},
      // A browser's PDF: cell fills end at x = 165.75, the 0.75 pt border rectangle beside them
      // is centred at 166.125; another table further up has its edge at 162.75 and 163.125.
      // Cut 3 pt from the first position, the fill edges and the borders fell apart.
      {"a run wider than the tolerance is cut at its widest gap",
       {V(162.75, 0, 10), V(163.125, 0, 10), V(165.75, 50, 70), V(166.125, 50, 70)},
       {V(162.9375, 0, 10), V(165.9375, 50, 70)}},
      {"equal steps are cut from the right",
       {V(0, 0, 10), V(2, 20, 30), V(4, 40, 50)},
       {V(1, 0, 10), V(1, 20, 30), V(4, 40, 50)}},
  };
  for (const auto& c : cases) {
    const auto got = merge_rulings(c.in);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].horizontal, c.want[i].horizontal) << c.what;
      EXPECT_NEAR(got[i].pos, c.want[i].pos, 1e-9) << c.what;
      EXPECT_NEAR(got[i].from, c.want[i].from, 1e-9) << c.what;
      EXPECT_NEAR(got[i].to, c.want[i].to, 1e-9) << c.what;
    }
  }
}

TEST(Intersections, CrossingsTeesAndNearMisses) {
  struct Case {
    const char* what;
    std::vector<Ruling> rulings;
    std::vector<Point> want;
  };
  const Case cases[] = {
      {"cross", {H(50, 0, 100), V(50, 0, 100)}, {{50, 50}}},
      {"tee", {H(0, 0, 100), V(50, 0, 100)}, {{50, 0}}},
      {"corner with a short fall", {H(10, 12, 100), V(10, 11, 100)}, {{10, 10}}},
      {"end short of the other line by 2 pt", {H(50, 0, 48), V(50, 0, 100)}, {{50, 50}}},
      {"end short by 5 pt", {H(50, 0, 45), V(50, 0, 100)}, {}},
      {"parallel lines never meet", {H(10, 0, 100), H(20, 0, 100)}, {}},
  };
  for (const auto& c : cases) {
    const RulingIndex index = index_rulings(merge_rulings(c.rulings));
    EXPECT_EQ(find_intersections(index), c.want) << c.what;
  }
}

TEST(Cells, GridsSpansAndOpenSides) {
  struct Case {
    const char* what;
    std::vector<Ruling> rulings;
    std::vector<Rect> want;
  };
  std::vector<Ruling> column_span = {H(0, 0, 90),  H(10, 0, 90),  H(20, 0, 90), V(0, 0, 20),
                                     V(90, 0, 20), V(30, 10, 20), V(60, 10, 20)};
  std::vector<Ruling> row_span = {V(0, 0, 30),  V(20, 0, 30),  V(50, 0, 30), H(0, 0, 50),
                                  H(30, 0, 50), H(10, 20, 50), H(20, 20, 50)};
  std::vector<Ruling> stub = grid({0, 40}, {0, 20});
  stub.push_back(V(20, 0, 8));  // a stub hanging from the top edge, not reaching the bottom
  const Case cases[] = {
      {"2 x 2 grid",
       grid({0, 40, 100}, {0, 10, 25}),
       {{0, 0, 40, 10}, {40, 0, 100, 10}, {0, 10, 40, 25}, {40, 10, 100, 25}}},
      {"a cell over three columns",
       column_span,
       {{0, 0, 90, 10}, {0, 10, 30, 20}, {30, 10, 60, 20}, {60, 10, 90, 20}}},
      {"a cell over three rows",
       row_span,
       {{0, 0, 20, 30}, {20, 0, 50, 10}, {20, 10, 50, 20}, {20, 20, 50, 30}}},
      {"a stub does not split the cell", stub, {{0, 0, 40, 20}}},
      {"no right side, no cell", {H(0, 0, 40), H(20, 0, 40), V(0, 0, 20)}, {}},
      {"a lone line is no table", {H(0, 0, 40)}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(cells_of(c.rulings), c.want) << c.what;
}

TEST(Tables, CellsSharingCornersFormOneTable) {
  // Two grids one above the other with a gap, and a third touching the second's corner.
  std::vector<Ruling> rulings = grid({10, 50, 90}, {200, 210, 220});
  for (const Ruling& r : grid({10, 90}, {20, 40})) rulings.push_back(r);
  for (const Ruling& r : grid({90, 150}, {220, 240})) rulings.push_back(r);
  const auto tables = find_tables(rulings);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].box, (Rect{10, 20, 90, 40}));  // top to bottom
  EXPECT_EQ(tables[0].cells.size(), 1u);
  EXPECT_EQ(tables[1].box, (Rect{10, 200, 150, 240}));
  EXPECT_EQ(tables[1].cells.size(), 5u);
}

TEST(Tables, SideBySideTablesStaySeparate) {
  std::vector<Ruling> rulings = grid({10, 50, 90}, {100, 120});
  for (const Ruling& r : grid({120, 160}, {100, 120})) rulings.push_back(r);
  const auto tables = find_tables(rulings);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].box, (Rect{10, 100, 90, 120}));
  EXPECT_EQ(tables[1].box, (Rect{120, 100, 160, 120}));
}

TEST(Tables, FarApartOrHugeCoordinatesStaySeparate) {
  // Corners were once compared by x * 64 cut to 32 bits: tables 2^26 pt apart shared corners,
  // and positions beyond the range of a 64-bit integer were undefined behaviour (found by
  // fuzz_table_finder). A corrupt page can place rulings anywhere a float reaches.
  struct Case {
    double offset;
  };
  for (const Case c : {Case{67108864.0}, Case{1.75e28}, Case{-3.0e38}}) {
    std::vector<Ruling> rulings = grid({0, 10}, {0, 10});
    const double width = std::max(10.0, std::abs(c.offset) * 1e-6);  // stays a width at that size
    for (const Ruling& r : grid({c.offset, c.offset + width}, {0, 10})) rulings.push_back(r);
    const auto tables = find_tables(rulings);
    EXPECT_EQ(tables.size(), 2u) << c.offset;
  }
}

TEST(Tables, FilledCellsInsideRectangleBordersKeepTheirColumns) {
  // How Chromium prints a ruled table: every border is a filled 0.75 pt rectangle to the right
  // of (below) the grid line, and a header cell's fill runs from its left border's outer side
  // to where its right border begins. Above it, another table on the same page has
  // a column edge 3 pt to the left of one of this table's edges.
  std::vector<Ruling> rulings;
  const double xs[] = {10.5, 43, 120, 165.75, 246};
  for (double y : {362.25, 381.75}) rulings_from_rect({10.5, y, 246.75, y + 0.75}, rulings);
  for (double x : xs) rulings_from_rect({x, 362.25, x + 0.75, 382.5}, rulings);
  for (std::size_t i = 0; i + 1 < std::size(xs); ++i)
    rulings_from_rect({xs[i], 362.25, xs[i + 1], 381.75}, rulings);
  for (const Ruling& r : grid({10, 162.75, 246}, {100, 120})) rulings.push_back(r);
  rulings.push_back(V(163.125, 100, 120));
  const auto tables = find_tables(rulings);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[0].cells.size(), 2u);
  ASSERT_EQ(tables[1].cells.size(), 4u)
      << "one cell per header cell, no sliver between a fill and its border";
  for (const Rect& c : tables[1].cells)
    EXPECT_GT(c.right - c.left, 20) << c.left << ".." << c.right;
}

TEST(Tables, GroupedAlikeFromCornerPlacesAndFromCoordinates) {
  // find_tables joins cells through their corners' places in the ruling index, group_tables by
  // the corners' coordinates; they must agree on every drawing: grids touching at corners or
  // edges, stray and near-duplicate lines, a NaN, an infinity or a -0 among the positions, and a
  // drawing too wide for the grid of corner places.
  std::mt19937 random(26);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -0.0, 1e300};
  for (int round = 0; round < 300; ++round) {
    std::vector<Ruling> rulings;
    for (int g = 1 + pick(4); g-- > 0;) {
      std::vector<double> xs, ys;
      double x = 4.0 * pick(40), y = 4.0 * pick(60);
      for (int k = 2 + pick(5); k-- > 0; x += 4.0 * (1 + pick(12))) xs.push_back(x);
      for (int k = 2 + pick(8); k-- > 0; y += 4.0 * (1 + pick(6))) ys.push_back(y);
      for (const Ruling& r : grid(xs, ys)) rulings.push_back(r);
    }
    for (int k = pick(6); k-- > 0;) {
      const double at = 4.0 * pick(60) + 0.5 * pick(3), from = 4.0 * pick(60);
      rulings.push_back(pick(2) ? H(at, from, from + 4.0 * pick(40)) : V(at, from, from + 40));
    }
    if (round % 10 == 0) rulings.push_back(V(odd[pick(4)], 0, 400));
    if (round % 50 == 0) {
      std::vector<double> many;
      for (int k = 0; k < 300; ++k) many.push_back(10.0 * k);
      for (const Ruling& r : grid(many, many)) rulings.push_back(r);
    }
    const RulingIndex index = index_rulings(merge_rulings(rulings));
    const auto plain = group_tables(find_cells(index, find_intersections(index)));
    const auto tables = find_tables(rulings);
    ASSERT_EQ(tables.size(), plain.size()) << "round " << round;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      EXPECT_EQ(tables[t].box, plain[t].box) << "round " << round << ", table " << t;
      EXPECT_EQ(tables[t].cells, plain[t].cells) << "round " << round << ", table " << t;
    }
  }
}
