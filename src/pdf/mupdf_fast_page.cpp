// The operator-level read of a page: the graphics state and paths as MuPDF 1.21's run
// processor keeps them, each painted path handed to the collector as the device path would
// (collect_path, after the same check for an invisible fill); images and shadings only counted.
// The page's run is set up in mupdf_fast_run.cpp, which leaves pages with annotations or widgets
// to the device (their appearance streams are drawn after the contents).
// Falls back (give_up) where the device path draws more than this repeats:
// - form XObjects: their own resources, matrix, clip and groups;
// - soft masks, pattern and shading colours (mupdf_fast_colour.cpp);
// - a page near the drawing budget: only the device path decides the page fails there, and
//   the same way every time;
// - graphics states nested thousands deep (MAX_SAVED_STATES).
#include "pdf/mupdf_fast_page.h"

#include <cstdint>
#include <cstring>

#include "pdf/mupdf_fast_state.h"

namespace form26as::pdf {
namespace {

// Past this share of MAX_PAGE_ITEMS (calls counted here plus items collected), the page is
// left to the device path. A device call can stand for up to three of the calls counted here
// (fill, stroke and clip of one path or text), so this stays well inside the budget.
constexpr std::size_t FAST_ITEM_LIMIT = MAX_PAGE_ITEMS / 4;

// Graphics states saved at once (q without Q). Statement pages nest a handful; a page nesting
// thousands is left to the device path, so that this copy of the stack never outgrows MuPDF's.
constexpr std::size_t MAX_SAVED_STATES = 4096;

FastGState& top(FastState& s) {
  return s.stack.back();
}

void hold(fz_context* ctx, FastGState& g) {
  fz_keep_colorspace(ctx, g.fill.cs);
  fz_keep_colorspace(ctx, g.stroke.cs);
  pdf_keep_font(ctx, g.text.font);
}

void release(fz_context* ctx, FastGState& g) noexcept {
  fz_drop_colorspace(ctx, g.fill.cs);
  fz_drop_colorspace(ctx, g.stroke.cs);
  pdf_drop_font(ctx, g.text.font);
}

void flush(pdf_processor* proc) {
  flush_text(fast_state(proc), proc->hidden > 0);
}

// Counts calls the device would have had; over FAST_ITEM_LIMIT the page goes to the device.
void count(FastState& s, std::size_t calls) {
  s.calls += calls;
  const auto& d = s.collector->drawing;
  if (s.calls + d.glyphs.size() + d.rulings.size() > FAST_ITEM_LIMIT) give_up(s);
}

// pdf_show_path: the fill (if visible) and the stroke (if not fully transparent) reach the
// collector in that order, then the clip, which is only counted.
void show_path(fz_context* ctx, pdf_processor* proc, bool close, bool fill, bool stroke) {
  FastState& s = fast_state(proc);
  fz_path* path = s.path;
  s.path = nullptr;
  s.path = fz_new_path(ctx);
  if (proc->hidden > 0) fill = stroke = false;
  // Kept in memory: fz_try's setjmp may otherwise leave them stale in registers.
  fz_var(fill);
  fz_var(stroke);
  fz_try(ctx) {
    if (close) fz_closepath(ctx, path);
    FastGState& g = top(s);
    Collector& c = *s.collector;
    if (fill) {
      const FastMaterial& m = g.fill;
      const int n = fz_colorspace_n(ctx, m.cs);
      if (m.cs != s.seen_cs || m.alpha != s.seen_alpha ||
          std::memcmp(&m.params, &s.seen_params, sizeof m.params) != 0 ||
          std::memcmp(m.v, s.seen_v, sizeof(float) * static_cast<std::size_t>(n)) != 0) {
        s.seen_invisible = invisible_fill(ctx, m.cs, m.v, m.alpha, m.params);
        // Held, so that no other colour space can take its address while it is remembered.
        fz_drop_colorspace(ctx, s.seen_cs);
        s.seen_cs = fz_keep_colorspace(ctx, m.cs);
        s.seen_alpha = m.alpha;
        s.seen_params = m.params;
        std::memcpy(s.seen_v, m.v, sizeof s.seen_v);
      }
      if (!s.seen_invisible) collect_path(ctx, c, path, g.ctm, true);
    }
    if (stroke && g.stroke.alpha > 0) collect_path(ctx, c, path, g.ctm, false);
    if (s.clip) count(s, 1);
    s.clip = false;
    count(s, 0);
  }
  fz_always(ctx) {
    fz_drop_path(ctx, path);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
}

void op_flush(fz_context*, pdf_processor* proc) {
  flush(proc);
}
void op_w(fz_context*, pdf_processor* proc, float) {
  flush(proc);
}
void op_int(fz_context*, pdf_processor* proc, int) {
  flush(proc);
}
// The dash array is not read: our own interpreter (mupdf_fast_operators.cpp) passes none.
void op_d(fz_context*, pdf_processor* proc, pdf_obj*, float) {
  flush(proc);
}

void op_q(fz_context* ctx, pdf_processor* proc) {
  FastState& s = fast_state(proc);
  if (s.stack.size() > MAX_SAVED_STATES) return give_up(s);
  try {
    s.stack.push_back(s.stack.back());
  } catch (...) {
    s.collector->out_of_memory = true;
    return give_up(s);
  }
  hold(ctx, s.stack.back());
}
void op_Q(fz_context* ctx, pdf_processor* proc) {
  FastState& s = fast_state(proc);
  flush(proc);
  if (s.stack.size() <= 1) return give_up(s);  // MuPDF warns and keeps the state
  release(ctx, s.stack.back());
  s.stack.pop_back();
}
void op_cm(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
  flush(proc);
  FastGState& g = top(fast_state(proc));
  g.ctm = fz_concat(fz_matrix{a, b, c, d, e, f}, g.ctm);
}

void op_m(fz_context* ctx, pdf_processor* proc, float x, float y) {
  fz_moveto(ctx, fast_state(proc).path, x, y);
}
void op_l(fz_context* ctx, pdf_processor* proc, float x, float y) {
  fz_lineto(ctx, fast_state(proc).path, x, y);
}
void op_c(fz_context* ctx, pdf_processor* proc, float x1, float y1, float x2, float y2, float x3,
          float y3) {
  fz_curveto(ctx, fast_state(proc).path, x1, y1, x2, y2, x3, y3);
}
void op_v(fz_context* ctx, pdf_processor* proc, float x2, float y2, float x3, float y3) {
  fz_curvetov(ctx, fast_state(proc).path, x2, y2, x3, y3);
}
void op_y(fz_context* ctx, pdf_processor* proc, float x1, float y1, float x3, float y3) {
  fz_curvetoy(ctx, fast_state(proc).path, x1, y1, x3, y3);
}
void op_h(fz_context* ctx, pdf_processor* proc) {
  fz_closepath(ctx, fast_state(proc).path);
}
void op_re(fz_context* ctx, pdf_processor* proc, float x, float y, float w, float h) {
  fz_rectto(ctx, fast_state(proc).path, x, y, x + w, y + h);
}

// The painting operators by their flags (close, fill, stroke); even-odd makes no difference to
// rulings.
template <bool Close, bool Fill, bool Stroke>
void op_paint(fz_context* ctx, pdf_processor* proc) {
  show_path(ctx, proc, Close, Fill, Stroke);
}
void op_W(fz_context*, pdf_processor* proc) {
  fast_state(proc).clip = true;
}

// Images and shadings draw no ruling or glyph; they only count against the budget.
void op_image(fz_context*, pdf_processor* proc, fz_image* image) {
  if (proc->hidden > 0) return;
  count(fast_state(proc), image->mask != nullptr ? 2 : 1);
}
void op_BI(fz_context* ctx, pdf_processor* proc, fz_image* image, const char*) {
  (void)ctx;
  op_image(ctx, proc, image);
}
void op_Do_image(fz_context* ctx, pdf_processor* proc, const char*, fz_image* image) {
  op_image(ctx, proc, image);
}
void op_sh(fz_context*, pdf_processor* proc, const char*, fz_shade*) {
  if (proc->hidden == 0) count(fast_state(proc), 1);
}
void op_Do_form(fz_context*, pdf_processor* proc, const char*, pdf_obj*, pdf_obj*) {
  give_up(fast_state(proc));
}

void set_graphics_operators_imp(pdf_processor* p) {
  p->op_w = op_w;
  p->op_j = p->op_J = op_int;
  p->op_M = op_w;
  p->op_d = op_d;
  p->op_q = op_q;
  p->op_Q = op_Q;
  p->op_cm = op_cm;
  p->op_m = op_m;
  p->op_l = op_l;
  p->op_c = op_c;
  p->op_v = op_v;
  p->op_y = op_y;
  p->op_h = op_h;
  p->op_re = op_re;
  p->op_S = op_paint<false, false, true>;
  p->op_s = op_paint<true, false, true>;
  p->op_F = p->op_f = p->op_fstar = op_paint<false, true, false>;
  p->op_B = p->op_Bstar = op_paint<false, true, true>;
  p->op_b = p->op_bstar = op_paint<true, true, true>;
  p->op_n = op_paint<false, false, false>;
  p->op_W = p->op_Wstar = op_W;
  p->op_BI = op_BI;
  p->op_sh = op_sh;
  p->op_Do_image = op_Do_image;
  p->op_Do_form = op_Do_form;
  p->op_END = op_flush;
}

}  // namespace

void set_graphics_operators(pdf_processor* p) {
  set_graphics_operators_imp(p);
  set_colour_operators(p);
}

}  // namespace form26as::pdf
