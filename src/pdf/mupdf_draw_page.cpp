// Drawing one page into plain data: the page run through the collecting device under the page's
// budgets and the session's watchdog, the page object taken from MuPDF's page map with its leaked
// reference given back (MuPDF 1.21), the cached objects let go every few pages, and the page's
// failures raised once MuPDF has let go of everything.
#include <new>
#include <string>
#include <utility>

#include "pdf/document.h"
#include "pdf/mupdf_collector.h"
#include "pdf/mupdf_layer.h"
#include "pdf/mupdf_page_tree.h"
#include "pdf/mupdf_session.h"

namespace form26as::pdf {
namespace {

// Draws page `index` into the collector; page_object is its object number when the page map is
// loaded, else 0.
int try_run_page(fz_context* ctx, fz_document* doc, int index, int page_object,
                 Collector* collector) {
  pdf_obj* held = nullptr;
  int refs_before = 0;
  if (page_object > 0 && try_page_object(ctx, doc, page_object, &held, &refs_before) != 0) return 1;
  fz_page* page = nullptr;
  fz_device* dev = nullptr;
  int failed = 0;
  fz_var(failed);
  fz_var(page);
  fz_var(dev);
  fz_flush_warnings(
      ctx);  // MuPDF holds back a warning that repeats the one before; report each page's
  fz_try(ctx) {
    page = fz_load_page(ctx, doc, index);
    dev = new_collector_device(ctx, collector);
    fz_run_page(ctx, page, dev, fz_identity, &collector->budget.cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, page);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  give_back_references(ctx, held, refs_before);
  return failed;
}

}  // namespace

PageDrawing draw_page(Session& s, int index) {
  Collector collector;
  const Reports before = s.reports;
  const int page_object = index >= 0 && static_cast<std::size_t>(index) < s.page_objects.size()
                              ? s.page_objects[static_cast<std::size_t>(index)]
                              : 0;
  s.watchdog.watch(&collector.budget.cookie, &collector.budget.watchdog_fired);
  const int failed = try_run_page(s.ctx, s.doc, index, page_object, &collector);
  s.watchdog.unwatch();
  if (s.clear_every == 0) s.clear_every = clearing_interval(s.ctx, s.doc);
  if (++s.pages_since_clear >= s.clear_every) {
    s.pages_since_clear = 0;
    clear_cached_objects(s.ctx, s.doc);
  }
  take_tokens(collector.budget);
  if (collector.out_of_memory) throw std::bad_alloc();
  const int page = index + 1;
  if (collector.budget.too_much)
    throw DamagedPdf(FailureReason::too_many_items, s.name, page, MAX_PAGE_ITEMS);
  if (collector.budget.too_many_tokens || collector.budget.watchdog_fired)
    throw DamagedPdf(FailureReason::too_many_instructions, s.name, page,
                     static_cast<std::size_t>(MAX_PAGE_TOKENS));
  const bool lost =
      s.reports.errors != before.errors || s.reports.lost_content != before.lost_content;
  if (failed != 0 || lost) throw DamagedPdf(FailureReason::page_unreadable, s.name, page);
  if (repair_lost_content(s)) throw_damaged(s.name);
  return std::move(collector.drawing);
}

}  // namespace form26as::pdf
