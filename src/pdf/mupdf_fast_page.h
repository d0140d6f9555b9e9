// Reading a page straight from its content-stream operators: MuPDF's interpreter parses the
// operators and loads fonts and colour spaces, and a processor of our own keeps only what places
// glyphs and rulings, handing them to the collector exactly as the device path would. It
// renders nothing, builds no text objects, bounds no glyphs and opens no transparency groups.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include "pdf/mupdf_collector.h"

namespace form26as::pdf {

// Whether pages are read from their operators first (falling back to the device when the fast
// read cannot vouch for a page) or only through the device. On by default; the environment
// variable FORM26AS_READING=device turns it off for the whole process (comparisons, benchmarks).
bool fast_reading_default();

// Which interpreter runs the contents: ours (mupdf_fast_interpret.h), falling back to MuPDF's
// for contents ours leaves to it, or MuPDF's alone.
enum class FastReader { ours, mupdf };

// Reads the contents of `page` (a PDF page) into `collector`, under the collector's budgets
// and cookie. *lexed tells whether our own interpreter settled the read (whichever way), as
// opposed to MuPDF's. Returns true when the drawing collected is the one the device path gives,
// false when the page needs the device path: it has annotations or widgets, a form XObject, a soft
// mask, a pattern or shading colour, graphics states nested thousands deep, a Type 3 font, vertical
// text, text without a font, or it came near the drawing budget. On false the collector holds a
// partial drawing and a used budget: draw the page again with a fresh collector. Throws MuPDF
// errors (call inside fz_try); a failed C++ allocation sets collector.out_of_memory instead.
bool fast_read_page(fz_context* ctx, fz_page* page, Collector& collector, FastReader reader,
                    bool* lexed);

}  // namespace form26as::pdf
