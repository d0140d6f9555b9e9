// The device MuPDF draws a page into: it turns paths into rulings (straight horizontal and
// vertical lines, rectangles by their edges) and text into glyphs (one per character, with its
// box), and counts every call against the page's budgets (mupdf_budgets.h).
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <vector>

#include "pdf/geometry.h"
#include "pdf/mupdf_budgets.h"

namespace form26as::pdf {

// C++ state of one page's drawing, owned outside every fz_try. The device callbacks reach it
// through a pointer and never let a C++ exception pass into MuPDF.
struct Collector {
  PageDrawing drawing;
  std::vector<Point> subpath;  // points of the path piece being walked
  std::vector<bool> straight;  // straight[i]: subpath[i] -> subpath[i+1] is a line
  bool closed = false;
  bool fill = false;
  fz_matrix ctm = fz_identity;
  bool out_of_memory = false;
  PageBudget budget;  // its cookie is the one the page runs with
  // The text object seen last: text that is both filled and stroked (fake bold), or filled and
  // used as a clip, reaches the device twice and is collected once.
  const fz_text* last_text = nullptr;  // held while the device lives
  fz_text_item last_first_item{};
  fz_matrix last_ctm = fz_identity;
};

// Whether the page, with what it has collected so far, is still within MAX_PAGE_ITEMS; once it
// is not, asks MuPDF to stop the run through the collector's cookie.
bool within_budget(Collector& c) noexcept;

// Counts one drawing call (a path, a text, a clip, an image or a shading) against the budgets
// and takes the tokens run so far; false when the page is over the drawing budget.
bool count_call(Collector& c) noexcept;

// Counts one painted path and collects its rulings: `fill` for a fill (each closed rectangle by
// the rectangle rule), else a stroke (rectangles, then every other straight segment). `ctm` maps
// the path to the page. May throw a MuPDF error (call inside fz_try); running out of memory in
// the C++ part sets c.out_of_memory instead.
void collect_path(fz_context* ctx, Collector& c, const fz_path* path, fz_matrix ctm, bool fill);

// Whether a fill in colour `color` of `cs` with `alpha` cannot be seen on white paper (white or
// fully transparent). May throw a MuPDF error (the colour conversion).
bool invisible_fill(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha,
                    fz_color_params params);

// The vertical extent of a font's glyphs in glyph space: its ascender and descender, or 0.8 and
// -0.2 when the font's own are missing or implausible.
struct FontBox {
  float ascender = 0.8f, descender = -0.2f;
};
FontBox font_box(fz_context* ctx, fz_font* font);

// Collects one drawn glyph: `advance` wide (glyph space), placed by `trm` (glyph space to the
// text's space, e and f the glyph's origin) and `ctm`, carrying the characters of items[0..n)
// (n > 1 for a ligature: its width is shared out evenly). Characters below U+0020 and U+007F
// are left out, as is a glyph whose box is not finite. Never throws.
void collect_char(Collector& c, FontBox box, float advance, fz_matrix trm, fz_matrix ctm,
                  const fz_text_item* items, int n) noexcept;

// A new device that collects into `collector` (which must outlive it). Throws a MuPDF error
// (fz_throw), so call it inside fz_try.
fz_device* new_collector_device(fz_context* ctx, Collector* collector);

}  // namespace form26as::pdf
