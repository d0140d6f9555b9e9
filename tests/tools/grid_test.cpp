// The low-level canvas: what a grid reads as, and where text and rules land in the written PDF.
#include <gtest/gtest.h>

#include <cmath>

#include "pdf_probe.h"
#include "statement_gen/statement_gen.h"

using namespace form26as::gen;
using std::nullopt;

namespace {

GridCell cell(std::string text, int cols = 1, int rows = 1, std::string mark = "") {
  GridCell c;
  c.text = std::move(text);
  c.col_span = cols;
  c.row_span = rows;
  c.mark = std::move(mark);
  return c;
}

}  // namespace

TEST(Grid, ReadsSpansMarksWrapsAndPadding) {
  Grid g;
  g.widths = {40, 50, 50, 60};
  g.rows = {
      {{cell("Sr. No."), cell("Name of Deductor", 2), cell("Tax Deducted", 1, 1, "##")}},
      {{cell("1", 1, 2), cell("A  NAME\tWITH   RUNS AND ENOUGH WORDS TO WRAP", 2),
        cell("Total Amount")}},
      {{cell("x"), cell(""), cell("12.00")}},  // first column covered by the row span above
      {{cell("Paid/Credited")}},               // breaks after '/'; padded with empty cells
  };
  Canvas c("");
  c.begin_page();
  const GridBox box = c.grid(g, 10, 50);
  const std::vector<ReadRow> want = {
      {"Sr. No.", "Name of Deductor", nullopt, "Tax Deducted ##"},
      {"1", "A NAME WITH RUNS AND ENOUGH WORDS TO WRAP", nullopt, "Total Amount"},
      {nullopt, "x", "", "12.00"},
      {"Paid/ Credited", "", "", ""},
  };
  EXPECT_EQ(box.read, want);
  ASSERT_EQ(box.rows.size(), 4u);
  // The wrapped name makes row 1 taller by whole lines; the row span does not stretch row 2.
  EXPECT_NEAR(box.rows[1].bottom - box.rows[1].top - (box.rows[0].bottom - box.rows[0].top),
              c.line_height(7), 1e-9);
  EXPECT_NEAR(box.rows[2].bottom - box.rows[2].top, box.rows[0].bottom - box.rows[0].top, 1e-9);
  ASSERT_EQ(box.pieces.size(), 1u);
  EXPECT_EQ(box.pieces[0].top, 50);
  EXPECT_EQ(box.pieces[0].bottom, box.rows[3].bottom);
}

TEST(Grid, RejectsRowsThatDoNotFit) {
  struct Case {
    const char* what;
    std::vector<GridRow> rows;
  };
  const Case cases[] = {
      {"too many cells", {{{cell("a"), cell("b"), cell("c")}}}},
      {"span past the edge", {{{cell("a"), cell("b", 2)}}}},
      {"zero span", {{{cell("a", 0)}}}},
      {"cell under a row span", {{{cell("a", 2, 2)}}, {{cell("b"), cell("c")}}}},
  };
  for (const Case& k : cases) {
    Canvas c("");
    c.begin_page();
    Grid g;
    g.widths = {50, 50};
    g.rows = k.rows;
    EXPECT_THROW(c.grid(g, 10, 10), ShapeError) << k.what;
  }
}

TEST(Grid, RunsOverPageBreaksWithoutRepeatingRows) {
  Canvas c("");
  c.begin_page();
  PageFlow flow;
  flow.bottom = 130;  // room for two rows on the first page
  flow.next_page = [&] {
    c.begin_page();
    flow.bottom = 300;
    return 30.0;
  };
  GridWriter w(c, {30, 50, 50}, 10, 100, &flow);
  w.add({{cell("Sr. No."), cell("Name of Deductor", 2)}});
  w.add({{cell("1"), cell("SOME NAME", 2)}});
  for (int i = 1; i <= 30; ++i) w.add({{cell(std::to_string(i)), cell("v"), cell("w")}});
  const GridBox box = w.finish();
  ASSERT_GE(box.pieces.size(), 3u);
  EXPECT_EQ(box.pieces[0].top, 100);
  for (std::size_t i = 1; i < box.pieces.size(); ++i) {
    EXPECT_EQ(box.pieces[i].page, static_cast<int>(i));
    EXPECT_EQ(box.pieces[i].top, 30);
    EXPECT_LE(box.pieces[i - 1].bottom, i == 1 ? 130 : 300);
  }
  EXPECT_EQ(c.page_count(), static_cast<int>(box.pieces.size()));
  ASSERT_EQ(box.read.size(), 32u);  // every row once, no header repeated
  // The first page's piece has no edge between columns 2 and 3, so a reader sees two columns.
  EXPECT_EQ(box.read[0], (ReadRow{"Sr. No.", "Name of Deductor"}));
  EXPECT_EQ(box.read[1], (ReadRow{"1", "SOME NAME"}));
  EXPECT_EQ(box.read[31], (ReadRow{"30", "v", "w"}));
}

// Positions the canvas reports are where MuPDF finds the text and the rules, in both rule styles;
// a grid placed at a heading's top starts exactly there.
TEST(Canvas, ReportedPositionsMatchTheWrittenPdf) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  for (RuleStyle style : {RuleStyle::stroked, RuleStyle::filled}) {
    const std::string path =
        temp_pdf(style == RuleStyle::stroked ? "pos_stroked.pdf" : "pos_filled.pdf");
    CanvasOptions o;
    o.rules = style;
    TextBox heading, note;
    GridBox grid;
    {
      Canvas c(path, o);
      c.begin_page();
      heading = c.text("PART-I - Details", 10, 100, TextStyle{7, true, DARK_BLUE});
      Grid g;
      g.widths = {120, 80};
      g.rows = {{{cell("Section", 1, 1, "1"), cell("Amount")}}, {{cell("194A"), cell("1000.00")}}};
      grid = c.grid(g, 200, heading.top);
      note = c.text("No Transactions Present", 300, 333.3, TextStyle{});
      c.finish();
    }
    const auto lines = probe_lines(path, 1);
    auto find = [&](const std::string& text) {
      for (const ProbeLine& l : lines)
        if (l.text == text) return l;
      ADD_FAILURE() << "no line \"" << text << "\"";
      return ProbeLine{};
    };
    EXPECT_NEAR(find("PART-I - Details").top, 100, 0.05);
    EXPECT_NEAR(find("No Transactions Present").top, note.top, 0.05);
    EXPECT_NEAR(find("No Transactions Present").left, 300, 0.05);
    EXPECT_NEAR(find("Section 1").top, grid.rows[0].top + 2.4, 0.05);  // the mark joins its line

    double top_rule = 1e9, bottom_rule = -1e9;
    int strokes = 0;
    for (const ProbePath& p : probe_paths(path, 1)) {
      if (p.x0 < 199) continue;  // only the grid's paths lie right of x = 199
      strokes += p.stroked;
      if (p.stroked) {
        EXPECT_NEAR(p.line_width, 0.1, 1e-6);
      }
      top_rule = std::min(top_rule, style == RuleStyle::filled ? p.y0 + 0.25 : p.y0);
      bottom_rule = std::max(bottom_rule, style == RuleStyle::filled ? p.y1 - 0.25 : p.y1);
    }
    EXPECT_EQ(strokes > 0, style == RuleStyle::stroked);
    EXPECT_NEAR(top_rule, heading.top, 0.01);
    EXPECT_NEAR(bottom_rule, grid.pieces[0].bottom, 0.01);
  }
}

// Cell fills are backgrounds: no glyph may be painted before a fill that covers it (text hidden
// under a header cell's colour still extracts, but nobody can read it on screen).
TEST(Canvas, NoTextIsPaintedUnderALaterFill) {
  if (!have_mutool()) GTEST_SKIP() << "mutool is not installed";
  for (RuleStyle style : {RuleStyle::stroked, RuleStyle::filled}) {
    const std::string path = temp_pdf("paint_order.pdf");
    DrawOptions o;
    o.rules = style;
    const int pages = draw_statement(large_statement(4), path, o).expected.pages;
    for (int page = 1; page <= pages; ++page) {
      const std::vector<PaintStep> steps = probe_paint_order(path, page);
      int fills = 0;
      for (std::size_t i = 0; i < steps.size(); ++i) {
        const PaintStep& f = steps[i];
        if (f.glyph || f.x1 - f.x0 < 1 || f.y1 - f.y0 < 1) continue;  // glyphs and thin rules
        ++fills;
        for (std::size_t j = 0; j < i; ++j) {
          const PaintStep& g = steps[j];
          const bool inside = g.glyph && g.x0 > f.x0 + 0.5 && g.x0 < f.x1 - 0.5 &&
                              g.y0 > f.y0 + 0.5 && g.y0 < f.y1 - 0.5;
          EXPECT_FALSE(inside) << "page " << page << ": glyph at " << g.x0 << "," << g.y0
                               << " under a later fill";
          if (inside) break;
        }
      }
      EXPECT_GT(fills, 0) << "page " << page;
    }
  }
}
