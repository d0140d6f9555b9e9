// Running one page through the operator-level processor: the page's own set-up as MuPDF 1.21's
// pdf_run_page_contents does it (its transform, default colour spaces, resources and contents),
// the first graphics state as pdf_init_gstate makes it, and a clean finish or a fall back.
// The contents are run by our own interpreter (mupdf_fast_interpret.h) first. Where it cannot
// repeat MuPDF's interpreter exactly (inline images, shadings, odd syntax...), the page is read
// again from scratch with MuPDF's interpreter driving the same processor, so that such pages
// keep the fast read; only what the processor itself cannot vouch for goes to the device.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "pdf/mupdf_fast_interpret.h"
#include "pdf/mupdf_fast_page.h"
#include "pdf/mupdf_fast_state.h"

namespace form26as::pdf {
namespace {

void release_all(fz_context* ctx, FastState& s) noexcept {
  for (FastGState& g : s.stack) {
    fz_drop_colorspace(ctx, g.fill.cs);
    fz_drop_colorspace(ctx, g.stroke.cs);
    pdf_drop_font(ctx, g.text.font);
  }
  s.stack.clear();
  fz_drop_colorspace(ctx, s.seen_cs);
  s.seen_cs = nullptr;
  pdf_drop_font(ctx, s.font_cache.font);
  s.font_cache.font = nullptr;
  fz_drop_path(ctx, s.path);
  s.path = nullptr;
}

// Runs the page's contents, by our own interpreter when `lexer` is given, else by MuPDF's; 0
// when the run finished, 1 on a MuPDF error (already reported through the session's callbacks),
// 2 when our interpreter left the page to MuPDF's.
int run_contents(fz_context* ctx, pdf_page* page, FastState& s, LexScratch* lexer) {
  pdf_processor* proc = nullptr;
  fz_default_colorspaces* default_cs = nullptr;
  int failed = 0;
  fz_var(proc);
  fz_var(default_cs);
  fz_var(failed);
  fz_try(ctx) {
    // Loaded, and let go, only so that a page whose output intents fail here fails the same way
    // it does on the device path.
    default_cs = pdf_load_default_colorspaces(ctx, page->doc, page);
    fz_rect mediabox;
    fz_matrix page_ctm;
    pdf_page_transform(ctx, page, &mediabox, &page_ctm);
    FastGState& g = s.stack.back();
    g.ctm = fz_concat(page_ctm, fz_identity);
    g.fill.cs = fz_keep_colorspace(ctx, fz_device_gray(ctx));
    g.stroke.cs = fz_keep_colorspace(ctx, fz_device_gray(ctx));
    pdf_obj* resources = pdf_page_resources(ctx, page);
    pdf_obj* contents = pdf_page_contents(ctx, page);
    s.path = fz_new_path(ctx);
    proc = static_cast<pdf_processor*>(pdf_new_processor(ctx, sizeof(FastProcessor)));
    reinterpret_cast<FastProcessor*>(proc)->state = &s;
    s.proc = proc;
    proc->usage = "View";
    set_graphics_operators(proc);
    set_text_operators(proc);
    fz_cookie* cookie = &s.collector->budget.cookie;
    if (lexer == nullptr)
      pdf_process_contents(ctx, proc, page->doc, resources, contents, cookie);
    else if (run_lexed_contents(ctx, proc, page->doc, resources, contents, cookie, *lexer) ==
             LexedRun::unsupported)
      failed = 2;
    pdf_close_processor(ctx, proc);
  }
  fz_always(ctx) {
    pdf_drop_processor(ctx, proc);
    fz_drop_default_colorspaces(ctx, default_cs);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

// One read of the page's contents into `collector`, by our own interpreter when `lexer` is
// given; as run_contents answers, with `vouched` telling whether the drawing stands.
int read_contents(fz_context* ctx, pdf_page* page, Collector& collector, LexScratch* lexer,
                  bool* vouched) {
  *vouched = false;
  FastState s;
  s.collector = &collector;
  try {
    s.stack.emplace_back();
    s.stack.reserve(16);
  } catch (...) {
    collector.out_of_memory = true;
    return 1;
  }
  const int run = run_contents(ctx, page, s, lexer);
  release_all(ctx, s);
  *vouched = run == 0 && !s.fall_back && !collector.out_of_memory;
  return run;
}

}  // namespace

void give_up(FastState& s) noexcept {
  s.fall_back = true;
  std::atomic_ref<int>(s.collector->budget.cookie.abort).store(1);  // stops at the next operator
}

bool fast_reading_default() {
  static const bool fast = [] {
    const char* v = std::getenv("FORM26AS_READING");
    return v == nullptr || std::strcmp(v, "device") != 0;
  }();
  return fast;
}

bool fast_read_page(fz_context* ctx, fz_page* page, Collector& collector, FastReader reader,
                    bool* lexed) {
  *lexed = false;
  pdf_page* pdf = pdf_page_from_fz_page(ctx, page);
  if (pdf == nullptr) return false;
  // Annotations and widgets are drawn from their appearance streams after the contents.
  if (pdf_first_annot(ctx, pdf) != nullptr || pdf_first_widget(ctx, pdf) != nullptr) return false;
  bool vouched = false;
  if (reader == FastReader::ours) {
    thread_local LexScratch scratch;  // its buffers kept from page to page
    if (read_contents(ctx, pdf, collector, &scratch, &vouched) != 2) {
      *lexed = true;
      return vouched;
    }
    // Nothing of that run is kept: the page is read again from the start.
    collector.drawing.glyphs.clear();
    collector.drawing.rulings.clear();
  }
  read_contents(ctx, pdf, collector, nullptr, &vouched);
  return vouched;
}

}  // namespace form26as::pdf
