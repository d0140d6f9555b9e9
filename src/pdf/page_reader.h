// Turns the drawing of one page (rulings and glyphs) into the page's text, lines and tables.
#pragma once

#include "pdf/document.h"
#include "pdf/geometry.h"

namespace form26as::pdf {

// The page with 0-based number `index`: its lines (every glyph, tables included), its plain text
// (the lines joined by '\n') and its ruled tables, top to bottom.
Page read_page(int index, const PageDrawing& drawing);

}  // namespace form26as::pdf
