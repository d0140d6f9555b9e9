// The collecting device: MuPDF's path walker turns each path into rulings (rectangles by the
// rectangle rule, straight stroked segments one by one), and each text into glyphs boxed by the
// font's ascender, descender and advance. Works with how MuPDF 1.21 calls a device: text that is
// filled and stroked (fake bold) or filled and used as a clip arrives twice with the same
// fz_text, a ligature is one glyph followed by items with gid -1 that carry its other
// characters, and white or fully transparent fills reach the device like any other (they are
// skipped here: they draw no ruling on white paper).
#include "pdf/mupdf_collector.h"

#include <algorithm>
#include <cmath>

#include "pdf/mupdf_matrix.h"
#include "pdf/rulings.h"

namespace form26as::pdf {
namespace {

void add_glyph(Collector& c, const Glyph& g) noexcept {
  try {
    c.drawing.glyphs.push_back(g);
  } catch (...) {
    c.out_of_memory = true;
  }
}

bool near(double a, double b) {
  return std::abs(a - b) <= 0.01;
}

// Whether the four points are the corners of an axis-aligned rectangle, in drawing order.
bool is_rect(const Point* p) {
  return (near(p[0].x, p[1].x) && near(p[1].y, p[2].y) && near(p[2].x, p[3].x) &&
          near(p[3].y, p[0].y)) ||
         (near(p[0].y, p[1].y) && near(p[1].x, p[2].x) && near(p[2].y, p[3].y) &&
          near(p[3].x, p[0].x));
}

// Turns the finished subpath into rulings: a rectangle by the rectangle rule; for strokes,
// every other straight segment.
void finish_subpath(Collector& c) noexcept {
  try {
    auto& pts = c.subpath;
    if (pts.size() >= 2 && within_budget(c)) {
      std::size_t n = pts.size();
      const bool all_straight =
          std::all_of(c.straight.begin(), c.straight.end(), [](bool b) { return b; });
      if (n == 5 && near(pts[4].x, pts[0].x) && near(pts[4].y, pts[0].y)) n = 4;
      const bool rect =
          all_straight && n == 4 && (c.closed || c.fill || pts.size() == 5) && is_rect(pts.data());
      if (rect) {
        const double left = std::min({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const double right = std::max({pts[0].x, pts[1].x, pts[2].x, pts[3].x});
        const double top = std::min({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        const double bottom = std::max({pts[0].y, pts[1].y, pts[2].y, pts[3].y});
        rulings_from_rect({left, top, right, bottom}, c.drawing.rulings);
      } else if (!c.fill) {
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
          if (!c.straight[i]) continue;
          if (auto r = ruling_from_segment(pts[i], pts[i + 1])) c.drawing.rulings.push_back(*r);
        }
        if (c.closed && pts.size() > 2)
          if (auto r = ruling_from_segment(pts.back(), pts.front()))
            c.drawing.rulings.push_back(*r);
      }
    }
  } catch (...) {
    c.out_of_memory = true;
  }
  c.subpath.clear();
  c.straight.clear();
  c.closed = false;
}

void add_point(Collector& c, float x, float y, bool straight) noexcept {
  try {
    const fz_point p = fz_transform_point(fz_make_point(x, y), c.ctm);
    if (!c.subpath.empty()) c.straight.push_back(straight);
    c.subpath.push_back({p.x, p.y});
  } catch (...) {
    c.out_of_memory = true;
  }
}

void walk_moveto(fz_context*, void* arg, float x, float y) {
  auto& c = *static_cast<Collector*>(arg);
  finish_subpath(c);
  add_point(c, x, y, true);
}
void walk_lineto(fz_context*, void* arg, float x, float y) {
  add_point(*static_cast<Collector*>(arg), x, y, true);
}
void walk_curveto(fz_context*, void* arg, float, float, float, float, float x3, float y3) {
  add_point(*static_cast<Collector*>(arg), x3, y3, false);
}
void walk_closepath(fz_context*, void* arg) {
  auto& c = *static_cast<Collector*>(arg);
  c.closed = true;
  const bool had_points = !c.subpath.empty();
  const Point start = had_points ? c.subpath.front() : Point{};
  finish_subpath(c);
  // A path may go on from the start of the closed piece without a moveto.
  if (had_points) {
    try {
      c.subpath.push_back(start);
    } catch (...) {
      c.out_of_memory = true;
    }
  }
}

void walk_quadto(fz_context*, void* arg, float, float, float x2, float y2) {
  add_point(*static_cast<Collector*>(arg), x2, y2, false);
}
void walk_curvetovy(fz_context*, void* arg, float, float, float x3, float y3) {
  add_point(*static_cast<Collector*>(arg), x3, y3, false);
}
void walk_rectto(fz_context*, void* arg, float x1, float y1, float x2, float y2) {
  auto& c = *static_cast<Collector*>(arg);
  finish_subpath(c);
  add_point(c, x1, y1, true);
  add_point(c, x2, y1, true);
  add_point(c, x2, y2, true);
  add_point(c, x1, y2, true);
  c.closed = true;
  finish_subpath(c);
  add_point(c, x1, y1, true);  // the current point after a rectangle is its first corner
}

const fz_path_walker WALKER = {walk_moveto, walk_lineto,    walk_curveto,   walk_closepath,
                               walk_quadto, walk_curvetovy, walk_curvetovy, walk_rectto};

}  // namespace

// Whether the page is still within MAX_PAGE_ITEMS; once it is not, asks MuPDF to stop the run.
bool within_budget(Collector& c) noexcept {
  return within_budget(c.budget, c.drawing.rulings.size() + c.drawing.glyphs.size());
}

// Counts one device call against the budgets; false when the page is over the drawing budget.
bool count_call(Collector& c) noexcept {
  ++c.budget.calls;
  take_tokens(c.budget);
  return within_budget(c);
}

void collect_path(fz_context* ctx, Collector& c, const fz_path* path, fz_matrix ctm, bool fill) {
  if (c.out_of_memory || !count_call(c)) return;
  c.fill = fill;
  c.ctm = ctm;
  c.subpath.clear();
  c.straight.clear();
  c.closed = false;
  fz_walk_path(ctx, path, &WALKER, &c);
  finish_subpath(c);
}

// Whether a fill cannot be seen on white paper (white or fully transparent).
bool invisible_fill(fz_context* ctx, fz_colorspace* cs, const float* color, float alpha,
                    fz_color_params params) {
  if (alpha <= 0) return true;
  if (cs == nullptr || color == nullptr) return false;
  float rgb[3] = {0, 0, 0};
  fz_convert_color(ctx, cs, color, fz_device_rgb(ctx), rgb, nullptr, params);
  return rgb[0] >= 0.99f && rgb[1] >= 0.99f && rgb[2] >= 0.99f;
}

FontBox font_box(fz_context* ctx, fz_font* font) {
  FontBox box{fz_font_ascender(ctx, font), fz_font_descender(ctx, font)};
  if (!(box.ascender - box.descender > 0.5f && box.ascender - box.descender < 3.0f)) {
    box.ascender = 0.8f;
    box.descender = -0.2f;
  }
  return box;
}

void collect_char(Collector& c, FontBox box, float advance, fz_matrix trm, fz_matrix ctm,
                  const fz_text_item* items, int n) noexcept {
  const fz_matrix m = concat(trm, ctm);
  const double size =
      std::sqrt(std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c));
  for (int k = 0; k < n; ++k) {
    const int ucs = items[k].ucs;
    if (ucs < 0x20 || ucs == 0x7F) continue;  // no character, or a control character
    // The glyph's box in glyph space (advance wide, descender to ascender), mapped to the page.
    const double x0 = advance * k / n, x1 = advance * (k + 1) / n;
    const double xs[4] = {x0, x1, x0, x1};
    const double ys[4] = {box.descender, box.descender, box.ascender, box.ascender};
    Glyph g;
    g.ch = static_cast<char32_t>(ucs);
    g.size = size;
    for (int corner = 0; corner < 4; ++corner) {
      const double px = xs[corner] * m.a + ys[corner] * m.c + m.e;
      const double py = xs[corner] * m.b + ys[corner] * m.d + m.f;
      if (corner == 0) {
        g.box = {px, py, px, py};
      } else {
        g.box.left = std::min(g.box.left, px);
        g.box.right = std::max(g.box.right, px);
        g.box.top = std::min(g.box.top, py);
        g.box.bottom = std::max(g.box.bottom, py);
      }
    }
    if (std::isfinite(g.box.left) && std::isfinite(g.box.right) && std::isfinite(g.box.top) &&
        std::isfinite(g.box.bottom) && std::isfinite(g.size))
      add_glyph(c, g);  // a degenerate matrix gives no position to sort by
  }
}

namespace {

struct CollectorDevice {
  fz_device super;
  Collector* collector;
};

Collector& collector_of(fz_device* dev) {
  return *reinterpret_cast<CollectorDevice*>(dev)->collector;
}

void dev_fill_path(fz_context* ctx, fz_device* dev, const fz_path* path, int, fz_matrix ctm,
                   fz_colorspace* cs, const float* color, float alpha, fz_color_params params) {
  if (invisible_fill(ctx, cs, color, alpha, params)) return;
  collect_path(ctx, collector_of(dev), path, ctm, true);
}

void dev_stroke_path(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state*,
                     fz_matrix ctm, fz_colorspace*, const float*, float alpha, fz_color_params) {
  if (alpha <= 0) return;
  collect_path(ctx, collector_of(dev), path, ctm, false);
}

bool same_item(const fz_text_item& a, const fz_text_item& b) {
  return a.x == b.x && a.y == b.y && a.gid == b.gid && a.ucs == b.ucs;
}

bool same_matrix(const fz_matrix& a, const fz_matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

void collect_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  Collector& c = collector_of(dev);
  if (!count_call(c)) return;
  if (text->head == nullptr || text->head->len == 0) return;
  if (text == c.last_text && same_item(text->head->items[0], c.last_first_item) &&
      same_matrix(ctm, c.last_ctm))
    return;  // the same text drawn again in another way
  // Held until the next text or the device's end: a text object freed and another made in its
  // memory would otherwise pass for a repeat, and be dropped or kept as the allocator happens
  // to hand memory out.
  fz_drop_text(ctx, c.last_text);
  c.last_text = fz_keep_text(ctx, text);
  c.last_first_item = text->head->items[0];
  c.last_ctm = ctm;
  for (const fz_text_span* span = text->head;
       span != nullptr && !c.out_of_memory && within_budget(c); span = span->next) {
    const FontBox box = font_box(ctx, span->font);
    for (int i = 0; i < span->len;) {
      const fz_text_item& item = span->items[i];
      int n = 1;  // one glyph may carry several characters (a ligature)
      while (i + n < span->len && span->items[i + n].gid < 0) ++n;
      const float advance =
          item.gid >= 0 ? fz_advance_glyph(ctx, span->font, item.gid, span->wmode) : 0.0f;
      fz_matrix trm = span->trm;
      trm.e = item.x;
      trm.f = item.y;
      collect_char(c, box, advance, trm, ctm, span->items + i, n);
      i += n;
    }
  }
}

void dev_fill_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm,
                   fz_colorspace*, const float*, float, fz_color_params) {
  collect_text(ctx, dev, text, ctm);
}
void dev_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                     fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  collect_text(ctx, dev, text, ctm);
}
void dev_clip_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  collect_text(ctx, dev, text, ctm);
}
void dev_clip_stroke_text(fz_context* ctx, fz_device* dev, const fz_text* text,
                          const fz_stroke_state*, fz_matrix ctm, fz_rect) {
  collect_text(ctx, dev, text, ctm);
}
void dev_ignore_text(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  collect_text(ctx, dev, text, ctm);
}

// Calls that collect nothing but still count: a page of forms that only clip, or of images,
// must stop at the budget too.
void dev_clip_path(fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_rect) {
  count_call(collector_of(dev));
}
void dev_clip_stroke_path(fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*,
                          fz_matrix, fz_rect) {
  count_call(collector_of(dev));
}
void dev_fill_shade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_fill_image(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_fill_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*,
                         const float*, float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_clip_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_rect) {
  count_call(collector_of(dev));
}

void dev_drop(fz_context* ctx, fz_device* dev) {
  Collector& c = collector_of(dev);
  fz_drop_text(ctx, c.last_text);
  c.last_text = nullptr;
}

}  // namespace

fz_device* new_collector_device(fz_context* ctx, Collector* collector) {
  auto* dev = fz_new_derived_device(ctx, CollectorDevice);
  dev->super.fill_path = dev_fill_path;
  dev->super.stroke_path = dev_stroke_path;
  dev->super.fill_text = dev_fill_text;
  dev->super.stroke_text = dev_stroke_text;
  dev->super.clip_text = dev_clip_text;
  dev->super.clip_stroke_text = dev_clip_stroke_text;
  dev->super.ignore_text = dev_ignore_text;
  dev->super.clip_path = dev_clip_path;
  dev->super.clip_stroke_path = dev_clip_stroke_path;
  dev->super.fill_shade = dev_fill_shade;
  dev->super.fill_image = dev_fill_image;
  dev->super.fill_image_mask = dev_fill_image_mask;
  dev->super.clip_image_mask = dev_clip_image_mask;
  dev->super.drop_device = dev_drop;
  dev->collector = collector;
  return &dev->super;
}

}  // namespace form26as::pdf
