// bench_find_tables: times the table finder and cell reading on synthetic drawings that would
// expose quadratic steps: one page with a table of 1,000 rows, and hostile pages of 100,000
// rulings (a dense lattice of short dashes, and long lines all crossing).
#include <chrono>
#include <cstdio>
#include <string>

#include "pdf/cells.h"
#include "pdf/grid.h"
#include "pdf/rulings.h"
#include "pdf/text_lines.h"

using namespace form26as::pdf;

namespace {

using Clock = std::chrono::steady_clock;

void report(const char* what, std::vector<Ruling> rulings, const std::vector<Glyph>& glyphs) {
  const std::size_t count = rulings.size();
  const auto start = Clock::now();
  const auto tables = find_tables(std::move(rulings));
  std::size_t cells = 0;
  for (const auto& t : tables) cells += t.cells.size();
  const auto read = read_tables(tables, glyphs, order_by_centre(glyphs));
  std::size_t rows = 0;
  for (const auto& t : read) rows += t.rows.size();
  const double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-44s %7zu rulings %7zu glyphs -> %5zu tables %7zu cells %6zu rows in %.3f s\n",
              what, count, glyphs.size(), tables.size(), cells, rows, s);
}

void add_word(std::vector<Glyph>& out, double x, double baseline, const std::string& text) {
  for (char c : text) {
    out.push_back({static_cast<char32_t>(c), {x, baseline - 6.5, x + 4, baseline + 1.7}, 7});
    x += 4;
  }
}

}  // namespace

int main() {
  {  // A table of 1,000 rows x 9 columns, rows 12 pt high, drawn as one segment per cell side.
    std::vector<Ruling> rulings;
    std::vector<Glyph> glyphs;
    const double xs[] = {10, 40, 100, 160, 220, 280, 340, 400, 480, 575};
    for (int r = 0; r < 1000; ++r) {
      const double top = 20 + 12.0 * r;
      for (int c = 0; c < 9; ++c) {
        rulings.push_back({true, top, xs[c], xs[c + 1]});
        rulings.push_back({true, top + 12, xs[c], xs[c + 1]});
        rulings.push_back({false, xs[c], top, top + 12});
        rulings.push_back({false, xs[c + 1], top, top + 12});
        add_word(glyphs, xs[c] + 2, top + 9, "12345.67");
      }
    }
    report("1,000-row table (36,000 segments)", rulings, glyphs);
  }
  {  // 100,000 short dashes on a lattice: 50,000 each way.
    std::vector<Ruling> rulings;
    for (int i = 0; i < 50000; ++i) {
      const double x = 10 + (i % 250) * 2.3, y = 10 + (i / 250) * 4.1;
      rulings.push_back({true, y, x, x + 1.5});
      rulings.push_back({false, x, y, y + 1.5});
    }
    report("hostile: 100,000 short dashes", rulings, {});
  }
  {  // 100,000 full-length lines, 50,000 each way, every one crossing every other.
    std::vector<Ruling> rulings;
    for (int i = 0; i < 50000; ++i) {
      rulings.push_back({true, 20 + (i % 800) * 1.0 + i * 1e-5, 10, 585});
      rulings.push_back({false, 10 + (i % 575) * 1.0 + i * 1e-5, 20, 820});
    }
    std::vector<Glyph> glyphs;
    for (int y = 30; y < 820; y += 10) add_word(glyphs, 12, y, std::string(140, 'x'));
    report("hostile: 100,000 crossing lines", rulings, glyphs);
  }
  {  // As many separate boxes as fit on a page (4 pt boxes, 4 pt apart) over a page of text.
    std::vector<Ruling> rulings;
    for (int i = 0; i < 70 * 100; ++i) {
      const double x = 10 + (i % 70) * 8.0, y = 10 + (i / 70) * 8.0;
      rulings.push_back({true, y, x, x + 4});
      rulings.push_back({true, y + 4, x, x + 4});
      rulings.push_back({false, x, y, y + 4});
      rulings.push_back({false, x + 4, y, y + 4});
    }
    std::vector<Glyph> glyphs;
    for (int y = 12; y < 830; y += 2) add_word(glyphs, 10, y, std::string(140, 'x'));
    report("hostile: 7,000 separate boxes over text", rulings, glyphs);
  }
  {  // A comb on a very wide page: 20,000 teeth hanging from one line onto another, and a
     // third line below that meets them all only from above.
    std::vector<Ruling> rulings = {
        {true, 50, 0, 100000}, {true, 100, 0, 100000}, {true, 150, 0, 100000}};
    for (int i = 0; i < 20000; ++i) rulings.push_back({false, 5.0 * i, 50, 100});
    rulings.push_back({false, 0, 100, 150});
    rulings.push_back({false, 100000, 100, 150});
    report("hostile: comb of 20,000 teeth", rulings, {});
  }
  {  // 5,000 boxes meeting corner to corner down a diagonal far beyond the page: one table whose
     // grid would be 5,000 x 5,000 (it is left out), with a character in every box.
    std::vector<Ruling> rulings;
    std::vector<Glyph> glyphs;
    for (int i = 0; i < 5000; ++i) {
      const double at = 20.0 * i;
      rulings_from_rect({at, at, at + 20, at + 20}, rulings);
      add_word(glyphs, at + 3, at + 14, "x");
    }
    report("hostile: staircase of 5,000 boxes", rulings, glyphs);
  }
  return 0;
}
