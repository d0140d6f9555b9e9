#include "pdf/mupdf_layer.h"

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "pdf/document.h"
#include "pdf/rulings.h"

namespace form26as::pdf {

// What MuPDF reported through its callbacks while the session was in use. MuPDF recovers from
// many faults by itself and goes on with less (a repaired cross-reference table, a content
// stream read up to a broken byte, a page object that is not a page); those recoveries are
// reported only here, and each of them means lost content.
struct Reports {
  bool repaired = false;     // the file's structure had to be rebuilt
  int errors = 0;            // errors raised inside MuPDF, caught there or not
  int lost_content = 0;      // warnings that say content was skipped
};

namespace {

// Content-stream tokens (operators and their operands) one page may run. MuPDF counts them in
// the cookie's progress, from zero again at each stream it starts (the page's contents, each form
// it draws). Measured: the generated statements' pages run 6,000 to 17,000, the fullest page of
// the multipage sample 53,000, a page of 1,000,000 tiny rulings 6,000,000; the drawing budget
// below stops any page before about 12,000,000 (2,000,000 rulings of six tokens). A page past
// this runs operators that may draw nothing at all (a compressed stream of 200,000,000 path
// operators never painted), which the drawing budget cannot see. MuPDF runs 15 to 60 million a
// second here (that stream's 600,000,000 took 10 to 43 s), so such a page stops within 1.5 s.
constexpr int MAX_PAGE_TOKENS = 20'000'000;

// How often the watchdog looks at the running page's token count.
constexpr std::chrono::milliseconds WATCH_INTERVAL{20};

// Stops a page whose content runs on without calling the device, where the page's own checks
// never run: while a page runs, it looks at the cookie's token count every WATCH_INTERVAL and
// aborts the run once that count alone is past MAX_PAGE_TOKENS. It only reads the count; whether
// the page fails is decided by the page's own total, so it only makes a failure come sooner.
class Watchdog {
 public:
  Watchdog() = default;
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Watches the run that uses cookie until unwatch(); fired is set when it aborts the run.
  void watch(fz_cookie* cookie, std::atomic<bool>* fired) {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });  // the first page starts it
    bool wake = false;
    {
      std::lock_guard lock(mutex_);
      cookie_ = cookie;
      fired_ = fired;
      wake = idle_;
    }
    if (wake) changed_.notify_all();  // pages read back to back need no wake-up each
  }

  void unwatch() noexcept {
    std::lock_guard lock(mutex_);
    cookie_ = nullptr;
    fired_ = nullptr;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (cookie_ == nullptr) {
        idle_ = true;
        changed_.wait(lock);
        idle_ = false;
        continue;
      }
      changed_.wait_for(lock, WATCH_INTERVAL);
      if (cookie_ != nullptr && std::atomic_ref<int>(cookie_->progress).load() > MAX_PAGE_TOKENS) {
        fired_->store(true);
        std::atomic_ref<int>(cookie_->abort).store(1);
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  fz_cookie* cookie_ = nullptr;
  std::atomic<bool>* fired_ = nullptr;
  bool quit_ = false;
  bool idle_ = false;  // waiting for a page, without a time limit
  std::thread thread_;
};

}  // namespace

struct Session {
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  std::string name;  // for messages
  Reports reports;
  // The page objects' numbers in page order, when MuPDF's page map is loaded (see
  // load_page_map); empty when pages are looked up from the root of the page tree each time.
  std::vector<int> page_objects;
  Watchdog watchdog;
  std::vector<pdf_obj*> page_tree_nodes;  // the /Pages nodes, held while the page map is loaded
  int pages_since_clear = 0;  // pages drawn since the document's cached objects were last let go
  int clear_every = 0;        // pages between two such clearings; 0 until the first page
};

namespace {

constexpr std::size_t HEADER_WINDOW = 1024;  // where "%PDF-" must appear, as readers allow

// What one page may draw: device calls (paths, texts, clips, images, shadings) plus the rulings
// and characters collected. A statement page draws a few thousand; a page past this is a drawing
// bomb (forms that draw each other over and over, millions of tiny lines) and is stopped there.
// Measured: 1,000,000 tiny rulings read in 1.0 s (117 MB), 1,000,000 characters in 0.5 s (74 MB).
constexpr std::size_t MAX_PAGE_ITEMS = 2'000'000;

// --- callbacks ---------------------------------------------------------------------------

// Warnings that mean part of the file was skipped or rebuilt; other warnings (font details and
// the like) change nothing that is read.
constexpr const char* REPAIR_WARNINGS[] = {"repair", "broken xref"};
constexpr const char* LOST_CONTENT_WARNINGS[] = {"read error", "premature end", "non-page object",
                                                 "truncated", "cannot load content stream"};

bool mentions(const char* message, const auto& phrases) {
  if (message == nullptr) return false;
  for (const char* phrase : phrases)
    if (std::strstr(message, phrase) != nullptr) return true;
  return false;
}

void on_warning(void* user, const char* message) {
  auto* reports = static_cast<Reports*>(user);
  if (mentions(message, REPAIR_WARNINGS)) reports->repaired = true;
  if (mentions(message, LOST_CONTENT_WARNINGS)) ++reports->lost_content;
}

void on_error(void* user, const char*) { ++static_cast<Reports*>(user)->errors; }  // nothing printed

// --- messages ----------------------------------------------------------------------------

[[noreturn]] void throw_damaged(const std::string& name) {
  throw DamagedPdf(name + " is damaged or incomplete and cannot be read reliably (perhaps the "
                          "download did not finish). Download the statement again and retry.");
}

bool repaired(Session& s) {
  if (s.reports.repaired) return true;
  pdf_document* pdf = pdf_specifics(s.ctx, s.doc);
  return pdf != nullptr && pdf_was_repaired(s.ctx, pdf);
}

// A path given in UTF-8 (as MuPDF takes it), whatever the system's narrow encoding.
std::filesystem::path utf8_path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

// Checks, before MuPDF sees the file, that it exists, can be read and starts like a PDF.
void check_file(const std::string& utf8, const std::string& name) {
  const std::filesystem::path path = utf8_path(utf8);
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status))
    throw UnreadableFile(name + " was not found. Check that the file exists and choose it again.");
  if (std::filesystem::is_directory(status))
    throw UnreadableFile(name + " is a folder, not a file. Choose the statement PDF itself.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UnreadableFile(name + " cannot be opened for reading. Check its permissions.");
  char head[HEADER_WINDOW];
  in.read(head, sizeof head);
  const auto got = static_cast<std::size_t>(in.gcount());
  if (in.bad()) throw UnreadableFile(name + " cannot be read. Check the file and its disk.");
  if (got == 0) throw NotAPdf(name + " is empty (0 bytes), so it is not a PDF.");
  const std::string_view view(head, got);
  if (view.find("%PDF-") == std::string_view::npos)
    throw NotAPdf(name + " is not a PDF file. Choose the Form 26AS statement downloaded as PDF.");
}

// --- collecting the drawing --------------------------------------------------------------

// C++ state of one page's drawing, owned outside every fz_try. The device callbacks reach it
// through a pointer and never let a C++ exception pass into MuPDF.
struct Collector {
  PageDrawing drawing;
  std::vector<Point> subpath;          // points of the path piece being walked
  std::vector<bool> straight;          // straight[i]: subpath[i] -> subpath[i+1] is a line
  bool closed = false;
  bool fill = false;
  fz_matrix ctm = fz_identity;
  bool out_of_memory = false;
  // Device calls seen; over MAX_PAGE_ITEMS (with the rulings and glyphs) the run is stopped
  // through the cookie and the page fails.
  std::size_t calls = 0;
  bool too_much = false;
  fz_cookie cookie{};
  // Content-stream tokens run so far, taken from the cookie at each device call (MuPDF starts
  // its count again at each stream); over MAX_PAGE_TOKENS the run is stopped and the page fails.
  std::size_t tokens = 0;
  bool too_many_tokens = false;
  std::atomic<bool> watchdog_fired{false};  // the watchdog saw one stream alone run too many
  // The text object seen last: text that is both filled and stroked (fake bold), or filled and
  // used as a clip, reaches the device twice and is collected once.
  const fz_text* last_text = nullptr;
  fz_text_item last_first_item{};
  fz_matrix last_ctm = fz_identity;
};

struct CollectorDevice {
  fz_device super;
  Collector* collector;
};

Collector& collector_of(fz_device* dev) { return *reinterpret_cast<CollectorDevice*>(dev)->collector; }

// Whether the page is still within MAX_PAGE_ITEMS; once it is not, asks MuPDF to stop the run.
bool within_budget(Collector& c) noexcept {
  if (!c.too_much && c.calls + c.drawing.rulings.size() + c.drawing.glyphs.size() > MAX_PAGE_ITEMS) {
    c.too_much = true;
    std::atomic_ref<int>(c.cookie.abort).store(1);
  }
  return !c.too_much;
}

// Adds the tokens MuPDF has run since the last call to the page's total, and stops the run once
// the total is over MAX_PAGE_TOKENS. Runs before each device call: a form's clip to its bounding
// box comes just before MuPDF starts counting the form's stream from zero, so no count is lost.
void take_tokens(Collector& c) noexcept {
  const int run = std::atomic_ref<int>(c.cookie.progress).exchange(0);
  if (run > 0) c.tokens += static_cast<std::size_t>(run);
  if (!c.too_many_tokens && c.tokens > static_cast<std::size_t>(MAX_PAGE_TOKENS)) {
    c.too_many_tokens = true;
    std::atomic_ref<int>(c.cookie.abort).store(1);
  }
}

// Counts one device call against the budget; false when the page is over it.
bool count_call(Collector& c) noexcept {
  ++c.calls;
  take_tokens(c);
  return within_budget(c);
}

bool near(double a, double b) { return std::abs(a - b) <= 0.01; }

// Whether the four points are the corners of an axis-aligned rectangle, in drawing order.
bool is_rect(const Point* p) {
  return (near(p[0].x, p[1].x) && near(p[1].y, p[2].y) && near(p[2].x, p[3].x) && near(p[3].y, p[0].y)) ||
         (near(p[0].y, p[1].y) && near(p[1].x, p[2].x) && near(p[2].y, p[3].y) && near(p[3].x, p[0].x));
}

// Turns the finished subpath into rulings: a rectangle by the rectangle rule; for strokes,
// every other straight segment.
void finish_subpath(Collector& c) noexcept {
  try {
    auto& pts = c.subpath;
    if (pts.size() >= 2 && within_budget(c)) {
      std::size_t n = pts.size();
      const bool all_straight = std::all_of(c.straight.begin(), c.straight.end(), [](bool b) { return b; });
      if (n == 5 && near(pts[4].x, pts[0].x) && near(pts[4].y, pts[0].y)) n = 4;
      const bool rect = all_straight && n == 4 && (c.closed || c.fill || pts.size() == 5) && is_rect(pts.data());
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
          if (auto r = ruling_from_segment(pts.back(), pts.front())) c.drawing.rulings.push_back(*r);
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

void add_glyph(Collector& c, const Glyph& g) noexcept {
  try {
    c.drawing.glyphs.push_back(g);
  } catch (...) {
    c.out_of_memory = true;
  }
}

// Every character of the text, with its box from the font's ascender, descender and advance.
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
  if (text == c.last_text && same_item(text->head->items[0], c.last_first_item) && same_matrix(ctm, c.last_ctm))
    return;  // the same text drawn again in another way
  c.last_text = text;
  c.last_first_item = text->head->items[0];
  c.last_ctm = ctm;
  for (const fz_text_span* span = text->head; span != nullptr && !c.out_of_memory && within_budget(c);
       span = span->next) {
    float ascender = fz_font_ascender(ctx, span->font);
    float descender = fz_font_descender(ctx, span->font);
    if (!(ascender - descender > 0.5f && ascender - descender < 3.0f)) {
      ascender = 0.8f;
      descender = -0.2f;
    }
    for (int i = 0; i < span->len;) {
      const fz_text_item& item = span->items[i];
      int n = 1;  // one glyph may carry several characters (a ligature)
      while (i + n < span->len && span->items[i + n].gid < 0) ++n;
      const float advance = item.gid >= 0 ? fz_advance_glyph(ctx, span->font, item.gid, span->wmode) : 0.0f;
      fz_matrix trm = span->trm;
      trm.e = item.x;
      trm.f = item.y;
      const fz_matrix m = fz_concat(trm, ctm);
      const double size = std::sqrt(std::abs(static_cast<double>(m.a) * m.d - static_cast<double>(m.b) * m.c));
      for (int k = 0; k < n; ++k) {
        const int ucs = span->items[i + k].ucs;
        if (ucs < 0x20 || ucs == 0x7F) continue;  // no character, or a control character
        // The glyph's box in glyph space (advance wide, descender to ascender), mapped to the page.
        const double x0 = advance * k / n, x1 = advance * (k + 1) / n;
        const double xs[4] = {x0, x1, x0, x1}, ys[4] = {descender, descender, ascender, ascender};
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
void dev_clip_stroke_path(fz_context*, fz_device* dev, const fz_path*, const fz_stroke_state*, fz_matrix,
                          fz_rect) {
  count_call(collector_of(dev));
}
void dev_fill_shade(fz_context*, fz_device* dev, fz_shade*, fz_matrix, float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_fill_image(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_fill_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_colorspace*, const float*,
                         float, fz_color_params) {
  count_call(collector_of(dev));
}
void dev_clip_image_mask(fz_context*, fz_device* dev, fz_image*, fz_matrix, fz_rect) {
  count_call(collector_of(dev));
}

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
  dev->collector = collector;
  return &dev->super;
}

// --- plain C steps under fz_try; each returns 0 on success --------------------------------

int try_open(fz_context* ctx, const char* path, fz_document** out) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { *out = reinterpret_cast<fz_document*>(pdf_open_document(ctx, path)); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// 1 when a password is needed, 0 when not, -1 on error.
int try_needs_password(fz_context* ctx, fz_document* doc) {
  int result = -1;
  fz_var(result);
  fz_try(ctx) { result = fz_needs_password(ctx, doc) ? 1 : 0; }
  fz_catch(ctx) { result = -1; }
  return result;
}

// 1 when accepted, 0 when not, -1 on error.
int try_authenticate(fz_context* ctx, fz_document* doc, const char* password) {
  int result = -1;
  fz_var(result);
  fz_try(ctx) { result = fz_authenticate_password(ctx, doc, password) ? 1 : 0; }
  fz_catch(ctx) { result = -1; }
  return result;
}

int try_count_pages(fz_context* ctx, fz_document* doc, int* count) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { *count = fz_count_pages(ctx, doc); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int try_load_page_tree(fz_context* ctx, pdf_document* pdf) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { pdf_load_page_tree(ctx, pdf); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

int try_xref_len(fz_context* ctx, pdf_document* pdf, int* len) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) { *len = pdf_xref_len(ctx, pdf); }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// An object reference held for as long as it is in scope.
class Kept {
 public:
  Kept(fz_context* ctx, pdf_obj* obj) noexcept : ctx_(ctx), obj_(obj) {}
  Kept(Kept&& other) noexcept : ctx_(other.ctx_), obj_(std::exchange(other.obj_, nullptr)) {}
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  Kept& operator=(Kept&&) = delete;
  ~Kept() { pdf_drop_obj(ctx_, obj_); }
  pdf_obj* get() const noexcept { return obj_; }
  pdf_obj* release() noexcept { return std::exchange(obj_, nullptr); }

 private:
  fz_context* ctx_;
  pdf_obj* obj_;
};

// One node of the page tree as the walk below sees it.
struct TreeNode {
  enum Kind { other, page, pages } kind = other;
  int num = 0;              // object number; 0 for an object written inline
  pdf_obj* kids = nullptr;  // a /Pages node's kids, kept for the caller
  pdf_obj* node = nullptr;  // a /Pages node itself, kept for the caller
  int kid_count = 0;
};

// Reads kid i of `kids`, or the root of the page tree when kids is null.
int try_tree_node(fz_context* ctx, pdf_document* pdf, pdf_obj* kids, int i, TreeNode* out) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    pdf_obj* node = kids != nullptr ? pdf_array_get(ctx, kids, i)
                                    : pdf_dict_getp(ctx, pdf_trailer(ctx, pdf), "Root/Pages");
    out->num = pdf_is_indirect(ctx, node) ? pdf_to_num(ctx, node) : 0;
    pdf_obj* type = pdf_dict_get(ctx, node, PDF_NAME(Type));
    if (pdf_name_eq(ctx, type, PDF_NAME(Page))) {
      out->kind = TreeNode::page;
    } else if (pdf_name_eq(ctx, type, PDF_NAME(Pages))) {
      out->kind = TreeNode::pages;
      out->node = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, node));  // the node, not a reference to it
      out->kids = pdf_keep_obj(ctx, pdf_dict_get(ctx, node, PDF_NAME(Kids)));
      out->kid_count = pdf_array_len(ctx, out->kids);
    }
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

// MuPDF builds its page map by recursing once per level of the page tree. It reads no page
// deeper than 100 levels anyway (it looks inherited entries up at most that far), so no tree it
// can read is left unmapped for its depth. Mapping matters beyond speed: MuPDF 1.21's walk from the root loses the
// first 8 nodes it has passed once it has passed more than 8 (pdf_mark_list_push does not copy
// them when its list grows) and then sees a cycle in a deep tree at random.
constexpr std::size_t MAX_PAGE_TREE_DEPTH = 128;

// The page objects' numbers in page order, by one walk of the page tree, when the tree is one
// MuPDF's page map can hold: every node typed /Pages or /Page, every page an object of its own
// (the map holds object numbers), at most MAX_PAGE_TREE_DEPTH deep, and exactly `count` pages
// (MuPDF fills the map up to the root's /Count without checking that it found them all). Empty
// for any other tree, a cycle included (it never ends within the depth). The /Pages nodes met
// are kept in `nodes` (held; the caller drops them).
std::vector<int> walk_page_tree(fz_context* ctx, pdf_document* pdf, int count, std::vector<Kept>& nodes) {
  int objects = 0;
  if (count <= 0 || try_xref_len(ctx, pdf, &objects) != 0 || count > objects) return {};
  const auto wanted = static_cast<std::size_t>(count);
  const std::size_t max_nodes = 2 * wanted + MAX_PAGE_TREE_DEPTH;  // bounds the walk of a shared subtree

  struct Frame {
    Kept kids;
    int count = 0;
    int next = 0;
  };
  std::vector<Frame> path;  // the nodes from the root down to the one being walked
  std::vector<int> pages;
  pages.reserve(wanted);
  TreeNode root;
  const int root_failed = try_tree_node(ctx, pdf, nullptr, 0, &root);
  Kept root_kids(ctx, root.kids);
  nodes.emplace_back(ctx, root.node);
  if (root_failed != 0 || root.kind != TreeNode::pages) return {};
  path.push_back({std::move(root_kids), root.kid_count, 0});
  while (!path.empty()) {
    Frame& top = path.back();
    if (top.next == top.count) {
      path.pop_back();
      continue;
    }
    TreeNode node;
    const int failed = try_tree_node(ctx, pdf, top.kids.get(), top.next++, &node);
    Kept kids(ctx, node.kids);
    if (node.node != nullptr) nodes.emplace_back(ctx, node.node);
    if (failed != 0) return {};
    if (node.kind == TreeNode::page && node.num > 0 && pages.size() < wanted) {
      pages.push_back(node.num);
    } else if (node.kind == TreeNode::pages && path.size() < MAX_PAGE_TREE_DEPTH && nodes.size() <= max_nodes) {
      path.push_back({std::move(kids), node.kid_count, 0});
    } else {
      return {};
    }
  }
  if (pages.size() != wanted) return {};
  return pages;
}

// Loads MuPDF's page map, so that finding page n is one step instead of a walk along the page
// tree from its start (which made a document of n pages take time in n^2: 100,000 pages took
// minutes). Only for a tree walk_page_tree accepts, and only when MuPDF's map holds the same
// pages; otherwise pages are found by the walk from the root as before. Returns the page
// objects' numbers when the map is loaded (pdf_drop_page_tree must then follow), else nothing.
// The tree's /Pages nodes go to `nodes`, held (the caller drops them): pages look their inherited
// entries up there, and a node let go with the cached objects would be parsed again, its whole
// list of kids with it.
std::vector<int> load_page_map(fz_context* ctx, fz_document* doc, std::vector<pdf_obj*>& nodes) {
  pdf_document* pdf = pdf_specifics(ctx, doc);
  int count = 0;
  if (pdf == nullptr || try_count_pages(ctx, doc, &count) != 0) return {};
  std::vector<Kept> kept;
  std::vector<int> pages = walk_page_tree(ctx, pdf, count, kept);
  if (pages.empty() || try_load_page_tree(ctx, pdf) != 0) return {};
  if (pdf->map_page_count != count || pdf->fwd_page_map == nullptr ||
      !std::equal(pages.begin(), pages.end(), pdf->fwd_page_map)) {
    pdf_drop_page_tree(ctx, pdf);
    return {};
  }
  nodes.reserve(kept.size());
  for (Kept& node : kept) nodes.push_back(node.release());
  return pages;
}

// With the page map loaded, MuPDF 1.21 takes a page object from the map with a reference it
// never gives back (pdf_lookup_page_obj returns pdf_load_object's new reference, and
// pdf_load_page keeps one of its own), so every page loaded would leak its objects. The
// references the page object holds beyond those it held before the page was loaded are given
// back once the page is dropped; a MuPDF without the fault leaves none.
int try_page_object(fz_context* ctx, fz_document* doc, int num, pdf_obj** obj, int* refs) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    *obj = pdf_load_object(ctx, reinterpret_cast<pdf_document*>(doc), num);
    *refs = pdf_obj_refs(ctx, *obj);
  }
  fz_catch(ctx) { failed = 1; }
  return failed;
}

void give_back_references(fz_context* ctx, pdf_obj* obj, int refs_before) noexcept {
  if (obj == nullptr) return;
  for (int extra = pdf_obj_refs(ctx, obj) - refs_before; extra > 0; --extra) pdf_drop_obj(ctx, obj);
  pdf_drop_obj(ctx, obj);
}

// MuPDF keeps every object it has parsed until the document closes; letting go of those nothing
// else holds every few pages keeps memory the same however many pages a statement has (what is
// needed again is parsed again, which costs little next to drawing). A clearing visits every
// object of the file, so clearings come at most once per 1/256 of the objects: all of them
// together visit each object at most 256 times, whatever the page count.
constexpr int CLEAR_EVERY_MIN = 32;
constexpr int OBJECTS_PER_CLEAR = 64;

int clearing_interval(fz_context* ctx, fz_document* doc) {
  int objects = 0;
  if (try_xref_len(ctx, pdf_specifics(ctx, doc), &objects) != 0) objects = 0;
  return std::max(CLEAR_EVERY_MIN, objects / OBJECTS_PER_CLEAR);
}

void clear_cached_objects(fz_context* ctx, fz_document* doc) noexcept {
  fz_try(ctx) { pdf_clear_xref(ctx, pdf_specifics(ctx, doc)); }
  fz_catch(ctx) {}  // nothing was let go; the next page reads as before
}

// Draws page `index` into the collector; page_object is its object number when the page map is
// loaded, else 0.
int try_run_page(fz_context* ctx, fz_document* doc, int index, int page_object, Collector* collector) {
  pdf_obj* held = nullptr;
  int refs_before = 0;
  if (page_object > 0 && try_page_object(ctx, doc, page_object, &held, &refs_before) != 0) return 1;
  fz_page* page = nullptr;
  fz_device* dev = nullptr;
  int failed = 0;
  fz_var(failed);
  fz_var(page);
  fz_var(dev);
  fz_flush_warnings(ctx);  // MuPDF holds back a warning that repeats the one before; report each page's
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    dev = new_collector_device(ctx, collector);
    fz_run_page(ctx, page, dev, fz_identity, &collector->cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) { failed = 1; }
  give_back_references(ctx, held, refs_before);
  return failed;
}

}  // namespace

void SessionDeleter::operator()(Session* session) const noexcept {
  if (session == nullptr) return;
  if (session->ctx != nullptr) {
    for (pdf_obj* node : session->page_tree_nodes) pdf_drop_obj(session->ctx, node);
    if (!session->page_objects.empty())
      pdf_drop_page_tree(session->ctx, pdf_specifics(session->ctx, session->doc));
    fz_drop_document(session->ctx, session->doc);
    fz_drop_context(session->ctx);
  }
  delete session;
}

std::string display_name(const std::string& path) {
  const std::u8string file = utf8_path(path).filename().u8string();
  const std::string name(file.begin(), file.end());
  return name.empty() ? path : name;
}

SessionPtr open_session(const std::string& path, const std::optional<std::string>& password) {
  const std::string name = display_name(path);
  check_file(path, name);

  SessionPtr s(new Session);
  s->name = name;
  s->ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (s->ctx == nullptr) throw std::bad_alloc();
  fz_set_warning_callback(s->ctx, on_warning, &s->reports);
  fz_set_error_callback(s->ctx, on_error, &s->reports);

  if (try_open(s->ctx, path.c_str(), &s->doc) != 0 || s->doc == nullptr) throw_damaged(name);
  if (repaired(*s)) throw_damaged(name);

  const int needs = try_needs_password(s->ctx, s->doc);
  if (needs < 0) throw_damaged(name);
  if (needs == 1) {
    if (!password || password->empty())
      throw PasswordRequired(name + " is password-protected. Enter its password: for statements "
                                    "from the tax portal it is usually the date of birth (or of "
                                    "incorporation) written as eight digits, DDMMYYYY.");
    const int accepted = try_authenticate(s->ctx, s->doc, password->c_str());
    if (accepted < 0) throw_damaged(name);
    if (accepted == 0)
      throw WrongPassword("The password for " + name + " is not correct. For statements from the "
                          "tax portal it is usually the date of birth (or of incorporation) "
                          "written as eight digits, DDMMYYYY.");
  }
  s->page_objects = load_page_map(s->ctx, s->doc, s->page_tree_nodes);
  if (repaired(*s)) throw_damaged(name);
  return s;
}

int session_page_count(Session& s) {
  int count = 0;
  if (try_count_pages(s.ctx, s.doc, &count) != 0 || repaired(s) || s.reports.lost_content != 0)
    throw_damaged(s.name);
  return count;
}

PageDrawing draw_page(Session& s, int index) {
  Collector collector;
  const Reports before = s.reports;
  const int page_object =
      index >= 0 && static_cast<std::size_t>(index) < s.page_objects.size() ? s.page_objects[static_cast<std::size_t>(index)] : 0;
  s.watchdog.watch(&collector.cookie, &collector.watchdog_fired);
  const int failed = try_run_page(s.ctx, s.doc, index, page_object, &collector);
  s.watchdog.unwatch();
  if (s.clear_every == 0) s.clear_every = clearing_interval(s.ctx, s.doc);
  if (++s.pages_since_clear >= s.clear_every) {
    s.pages_since_clear = 0;
    clear_cached_objects(s.ctx, s.doc);
  }
  take_tokens(collector);
  if (collector.out_of_memory) throw std::bad_alloc();
  if (collector.too_much) {
    throw DamagedPdf("Page " + std::to_string(index + 1) + " of " + s.name +
                     " draws more than 2,000,000 lines, shapes and characters, far more than any "
                     "statement page, so it cannot be read. Check that the file is the Form 26AS "
                     "statement; if it is, download it again and retry.");
  }
  if (collector.too_many_tokens || collector.watchdog_fired) {
    throw DamagedPdf("Page " + std::to_string(index + 1) + " of " + s.name +
                     " holds more than 20,000,000 drawing instructions, far more than any "
                     "statement page, so it cannot be read. Check that the file is the Form 26AS "
                     "statement; if it is, download it again and retry.");
  }
  const bool lost = s.reports.errors != before.errors || s.reports.lost_content != before.lost_content;
  if (failed != 0 || lost) {
    throw DamagedPdf("Page " + std::to_string(index + 1) + " of " + s.name +
                     " cannot be read; the file is damaged. Download the statement again and retry.");
  }
  if (repaired(s)) throw_damaged(s.name);
  return std::move(collector.drawing);
}

}  // namespace form26as::pdf
