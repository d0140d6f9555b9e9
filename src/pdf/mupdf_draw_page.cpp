// Drawing one page into plain data: the page run through the collecting device under the page's
// budgets and the session's watchdog, the page object taken from MuPDF's page map with its leaked
// reference given back (MuPDF 1.21), the cached objects let go every few pages, and the page's
// failures raised once MuPDF has let go of everything.
#include <new>
#include <string>
#include <utility>

#include "pdf/document.h"
#include "pdf/mupdf_collector.h"
#include "pdf/mupdf_fast_page.h"
#include "pdf/mupdf_layer.h"
#include "pdf/mupdf_page_tree.h"
#include "pdf/mupdf_session.h"

namespace form26as::pdf {
namespace {

// Reads the loaded page from its operators into `fast`; whether that drawing stands. It stands
// only when the fast read vouched for it, stayed within the budgets, and MuPDF reported nothing
// while it ran: an error or a lost-content warning leaves the page to the device path, whose
// own run decides (those reports stay counted, so a page that failed here fails there too).
bool read_fast(Session& s, fz_page* page, Collector& fast, FastReader reader, bool* lexed) {
  const Reports before = s.reports;
  s.watchdog.watch(&fast.budget.cookie, &fast.budget.watchdog_fired);
  const bool read = fast_read_page(s.ctx, page, fast, reader, lexed);
  s.watchdog.unwatch();
  take_tokens(fast.budget);
  return read && !fast.out_of_memory && !fast.budget.too_much && !fast.budget.too_many_tokens &&
         !fast.budget.watchdog_fired && s.reports.errors == before.errors &&
         s.reports.lost_content == before.lost_content && s.reports.repaired == before.repaired;
}

// Runs the loaded page through the collecting device; 0 on success.
int try_run_device(fz_context* ctx, fz_page* page, Collector* collector) {
  fz_device* dev = nullptr;
  int failed = 0;
  fz_var(failed);
  fz_var(dev);
  fz_try(ctx) {
    dev = new_collector_device(ctx, collector);
    fz_run_page(ctx, page, dev, fz_identity, &collector->budget.cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

// Draws page `index` into the collector; page_object is its object number when the page map is
// loaded, else 0. With `fast`, the page is first read from its operators into *fast
// (mupdf_fast_page.h) by `reader`; *vouched tells whether that read stands, else the device path
// runs, and *lexed whether our own interpreter settled it.
int try_run_page(Session& s, int index, int page_object, Collector* collector, Collector* fast,
                 FastReader reader, bool* vouched, bool* lexed) {
  fz_context* ctx = s.ctx;
  pdf_obj* held = nullptr;
  int refs_before = 0;
  if (page_object > 0 && try_page_object(ctx, s.doc, page_object, &held, &refs_before) != 0)
    return 1;
  fz_page* page = nullptr;
  int failed = 0;
  fz_var(failed);
  fz_var(page);
  // MuPDF holds back a warning that repeats the one before; report each page's
  fz_flush_warnings(ctx);
  fz_try(ctx) {
    page = fz_load_page(ctx, s.doc, index);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  if (failed == 0 && fast != nullptr) *vouched = read_fast(s, page, *fast, reader, lexed);
  if (failed == 0 && !*vouched) {
    s.watchdog.watch(&collector->budget.cookie, &collector->budget.watchdog_fired);
    failed = try_run_device(ctx, page, collector);
    s.watchdog.unwatch();
  }
  fz_drop_page(ctx, page);
  give_back_references(ctx, held, refs_before);
  return failed;
}

}  // namespace

PageDrawing draw_page(Session& s, int index, Reading reading) {
  Collector collector;
  Collector fast;
  bool vouched = false, lexed = false;
  const bool try_fast = reading == Reading::fast_first || reading == Reading::interpreted_first ||
                        (reading == Reading::automatic && fast_reading_default());
  const FastReader reader =
      reading == Reading::interpreted_first ? FastReader::mupdf : FastReader::ours;
  (try_fast ? fast : collector).drawing = std::move(s.spare);  // empty, with room
  s.spare = PageDrawing{};
  const Reports before = s.reports;
  const int page_object = index >= 0 && static_cast<std::size_t>(index) < s.page_objects.size()
                              ? s.page_objects[static_cast<std::size_t>(index)]
                              : 0;
  const int failed = try_run_page(s, index, page_object, &collector, try_fast ? &fast : nullptr,
                                  reader, &vouched, &lexed);
  if (try_fast) ++(vouched ? s.pages_read_fast : s.pages_fallen_back);
  if (vouched && lexed) ++s.pages_lexed;
  if (s.clear_every == 0) s.clear_every = clearing_interval(s.ctx, s.doc);
  if (++s.pages_since_clear >= s.clear_every) {
    s.pages_since_clear = 0;
    clear_cached_objects(s.ctx, s.doc);
  }
  const int page = index + 1;
  const auto lost = [&] {
    return s.reports.errors != before.errors || s.reports.lost_content != before.lost_content;
  };
  if (vouched) {  // its budgets were checked as it ran (read_fast)
    if (failed != 0 || lost()) throw DamagedPdf(FailureReason::page_unreadable, s.name, page);
    if (repair_lost_content(s)) throw_damaged(s.name);
    return std::move(fast.drawing);
  }
  take_tokens(collector.budget);
  if (collector.out_of_memory) throw std::bad_alloc();
  if (collector.budget.too_much)
    throw DamagedPdf(FailureReason::too_many_items, s.name, page, MAX_PAGE_ITEMS);
  if (collector.budget.too_many_tokens || collector.budget.watchdog_fired)
    throw DamagedPdf(FailureReason::too_many_instructions, s.name, page,
                     static_cast<std::size_t>(MAX_PAGE_TOKENS));
  if (failed != 0 || lost()) throw DamagedPdf(FailureReason::page_unreadable, s.name, page);
  if (repair_lost_content(s)) throw_damaged(s.name);
  return std::move(collector.drawing);
}

void recycle_drawing(Session& s, PageDrawing&& drawing) noexcept {
  // Room for about four times a full statement page; a larger drawing is let go.
  constexpr std::size_t KEEP_GLYPHS = 1 << 15, KEEP_RULINGS = 1 << 14;
  if (drawing.glyphs.capacity() > KEEP_GLYPHS || drawing.rulings.capacity() > KEEP_RULINGS) return;
  drawing.glyphs.clear();
  drawing.rulings.clear();
  s.spare = std::move(drawing);
}

ReadingCounts reading_counts(const Session& s) {
  return {s.pages_read_fast, s.pages_fallen_back, s.pages_lexed};
}

}  // namespace form26as::pdf
