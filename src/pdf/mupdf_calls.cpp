// MuPDF calls that can fail, each behind its own fz_try (see mupdf_calls.h).
#include "pdf/mupdf_calls.h"

namespace form26as::pdf {

// *out is assigned only once the open call has returned, so on failure it keeps whatever the
// caller put there.
int try_open(fz_context* ctx, const char* path, fz_document** out) {
  int failed = 0;
  // fz_var keeps the local's value dependable after the longjmp into fz_catch.
  fz_var(failed);
  fz_try(ctx) {
    *out = reinterpret_cast<fz_document*>(pdf_open_document(ctx, path));
  }
  fz_catch(ctx) {
    failed = 1;
  }
  // The return stands after fz_catch because leaving from inside fz_try would skip popping MuPDF's
  // exception stack.
  return failed;
}

int try_needs_password(fz_context* ctx, fz_document* doc) {
  int result = -1;
  fz_var(result);
  fz_try(ctx) {
    result = fz_needs_password(ctx, doc) ? 1 : 0;
  }
  fz_catch(ctx) {
    result = -1;
  }
  return result;
}

int try_authenticate(fz_context* ctx, fz_document* doc, const char* password) {
  int result = -1;
  fz_var(result);
  fz_try(ctx) {
    // MuPDF answers with bit flags, so a nonzero value such as 4 becomes 1 here and cannot be
    // confused with the -1 for an error.
    result = fz_authenticate_password(ctx, doc, password) ? 1 : 0;
  }
  fz_catch(ctx) {
    result = -1;
  }
  return result;
}

int try_count_pages(fz_context* ctx, fz_document* doc, int* count) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    *count = fz_count_pages(ctx, doc);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  // On 1, *count was not written, so callers must check the result before reading it.
  return failed;
}

int try_load_page_tree(fz_context* ctx, pdf_document* pdf) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    pdf_load_page_tree(ctx, pdf);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

int try_xref_len(fz_context* ctx, pdf_document* pdf, int* len) {
  int failed = 0;
  fz_var(failed);
  fz_try(ctx) {
    *len = pdf_xref_len(ctx, pdf);
  }
  fz_catch(ctx) {
    failed = 1;
  }
  return failed;
}

}  // namespace form26as::pdf
