// The state of a page read straight from its content-stream operators (mupdf_fast_page.cpp for
// the graphics state and paths, mupdf_fast_text.cpp for text). It mirrors what MuPDF 1.21's run
// processor (pdf-op-run.c) keeps, but only the parts that decide where a glyph or a ruling lands:
// the matrices, the text state, the fill and stroke colours and alphas (mupdf_fast_colour.cpp),
// optional content and the pending text object. Whatever else could change the drawing makes the
// read fall back.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pdf/mupdf_collector.h"

namespace form26as::pdf {

// A fill or stroke colour. Patterns and shadings make the read fall back, so it is always a
// colour in a colour space.
struct FastMaterial {
  fz_colorspace* cs = nullptr;  // held
  float v[FZ_MAX_COLORS] = {0};
  float alpha = 1;
  fz_color_params params = fz_default_color_params;
};

struct FastGState {
  fz_matrix ctm = fz_identity;
  FastMaterial fill, stroke;
  pdf_text_state text{0, 0, 1, 0, nullptr, -1, 0, 0};  // its font is held
};

// What one character code of a font gives, worked out once per page: its width (the font's
// metrics, in text space units per 1000), glyph, advance (glyph space) and characters.
struct FastChar {
  bool known = false;
  float w0 = 0;
  int gid = 0;
  float advance = 0;
  int ucslen = 0;
  int ucs[8] = {0};
};

// The characters of the font used last, for CIDs below 256 (simple fonts; a CID font's larger
// codes are worked out each time).
struct FastFontCache {
  pdf_font_desc* font = nullptr;  // held
  FontBox box;
  std::array<FastChar, 256> chars{};
};

// The C++ side of one page's read, owned outside every fz_try; the processor reaches it through
// a pointer, and no C++ exception crosses into MuPDF (a failed allocation sets
// collector->out_of_memory).
struct FastState {
  Collector* collector = nullptr;
  const pdf_processor* proc = nullptr;  // for its optional-content state (hidden)
  std::vector<FastGState> stack;        // never empty while the page runs
  fz_path* path = nullptr;              // the path being built
  bool clip = false;                    // W or W* seen: the next painting also clips
  // Text and line matrices (tos.text stays null); the identity before any BT, as MuPDF's run
  // processor starts them, for text shown outside a text object.
  pdf_text_object_state tos = [] {
    pdf_text_object_state t{};
    t.tm = t.tlm = fz_identity;
    return t;
  }();
  // The text object being gathered: whether one is open, its render mode, where its glyphs
  // start in the collector, its first item and whether it holds any item yet.
  bool in_text = false;
  int text_mode = 0;
  std::size_t text_first_glyph = 0;
  fz_text_item text_first_item{};
  bool text_has_items = false;
  // The text object sent last (first item and matrix): see flush_text.
  bool sent_text = false;
  fz_text_item sent_first_item{};
  fz_matrix sent_ctm = fz_identity;
  // Device calls the page would have made, for the budget (see mupdf_fast_page.cpp).
  std::size_t calls = 0;
  bool fall_back = false;  // something the fast read cannot vouch for was met
  FastFontCache font_cache;
  // The last fill colour found visible or not, so that runs of cells in one colour convert it
  // once.
  fz_colorspace* seen_cs = nullptr;  // held
  float seen_v[FZ_MAX_COLORS] = {0};
  float seen_alpha = -1;
  fz_color_params seen_params{};
  bool seen_invisible = false;
};

// The processor that runs a page into a FastState.
struct FastProcessor {
  pdf_processor super;
  FastState* state;
};

inline FastState& fast_state(pdf_processor* proc) {
  return *reinterpret_cast<FastProcessor*>(proc)->state;
}

// Gives up on the page: the run stops at the next operator and the page is drawn the usual way.
void give_up(FastState& s) noexcept;

// Ends the pending text object the way MuPDF's run processor sends it to a device (see
// mupdf_fast_text.cpp); `hidden` is the processor's optional-content state.
void flush_text(FastState& s, bool hidden) noexcept;

// One element of a TJ array read by our own lexer: a string (`len` bytes at `offset` in the
// array's bytes) or a number.
struct TextPiece {
  std::uint32_t offset = 0, len = 0;
  float number = 0;
  bool is_string = false;
};

// Shows a TJ array as the TJ operator does (mupdf_fast_text.cpp): each string's characters, each
// number a move back by number/1000 of the font size. Gives up when no font is set, even for an
// empty array. `bytes` holds the strings' bytes.
void show_text_array(fz_context* ctx, FastState& s, const std::string& bytes,
                     const TextPiece* pieces, std::size_t n);

// Sets the graphics-state, path, colour, image and XObject operators of `proc`.
void set_graphics_operators(pdf_processor* proc);

// Sets the colour and transparency operators of `proc` (colour spaces, colours, alphas, blend
// modes, soft masks, colour parameters).
void set_colour_operators(pdf_processor* proc);

// Sets the text operators of `proc` (text objects, state, positioning and showing).
void set_text_operators(pdf_processor* proc);

}  // namespace form26as::pdf
