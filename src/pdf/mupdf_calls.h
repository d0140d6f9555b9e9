// MuPDF calls that can fail, each run inside its own fz_try so that MuPDF's error jump (setjmp/
// longjmp) never crosses a C++ frame with something to destroy. Each returns 0 on success and 1
// on failure unless noted; what MuPDF says about the failure reaches the context's error
// callback (mupdf_session.cpp), nothing else.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

namespace form26as::pdf {

// Opens the file at path (UTF-8) as a PDF; *out is the document.
int try_open(fz_context* ctx, const char* path, fz_document** out);

// 1 when the document needs a password, 0 when not, -1 on error.
int try_needs_password(fz_context* ctx, fz_document* doc);

// 1 when the password is accepted, 0 when not, -1 on error.
int try_authenticate(fz_context* ctx, fz_document* doc, const char* password);

int try_count_pages(fz_context* ctx, fz_document* doc, int* count);

// Loads MuPDF's page map (pdf_load_page_tree); pdf_drop_page_tree must follow success.
int try_load_page_tree(fz_context* ctx, pdf_document* pdf);

// The number of objects in the cross-reference table.
int try_xref_len(fz_context* ctx, pdf_document* pdf, int* len);

}  // namespace form26as::pdf
