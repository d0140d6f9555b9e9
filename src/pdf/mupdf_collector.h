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
  const fz_text* last_text = nullptr;
  fz_text_item last_first_item{};
  fz_matrix last_ctm = fz_identity;
};

// A new device that collects into `collector` (which must outlive it). Throws a MuPDF error
// (fz_throw), so call it inside fz_try.
fz_device* new_collector_device(fz_context* ctx, Collector* collector);

}  // namespace form26as::pdf
