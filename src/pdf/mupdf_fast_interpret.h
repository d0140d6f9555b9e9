// Our own content-stream interpreter for the operator-level read: a page's contents are decoded
// into memory once, split into tokens by mupdf_fast_lex.h, and each operator, with its operands
// on a fixed stack, is handed to the fast processor's callbacks exactly as MuPDF 1.21's
// interpreter (pdf-interpret.c) hands it over. Resources (fonts, graphics states, colour spaces,
// XObjects) are looked up and loaded through MuPDF as its interpreter does. It saves MuPDF's
// byte-by-byte stream reads, its strtof, and the array object it builds for every TJ.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <string>
#include <vector>

#include "pdf/mupdf_fast_inflate.h"
#include "pdf/mupdf_fast_lex.h"
#include "pdf/mupdf_fast_state.h"

namespace form26as::pdf {

// The C++ side of one interpreted page, owned outside every fz_try so that MuPDF's error jump
// never skips a destructor; reused from page to page.
struct LexScratch {
  std::vector<unsigned char> content;  // the decoded contents (room kept from page to page)
  InflateScratch inflate;              // for contents decoded in one call
  Lexer lexer;
  std::string string;             // the last string operand (at most 256 bytes, as MuPDF keeps)
  std::string name, extra_name;   // the first name operand, and the last one after it
  std::string bytes;              // the strings of the last array operand
  std::vector<TextPiece> pieces;  // the last array operand
};

enum class LexedRun {
  finished,     // the contents ran to their end, or the run was stopped through the cookie
  unsupported,  // something only MuPDF's interpreter repeats exactly: nothing is settled
};

// Runs `contents` (a content stream, or an array of them read as one) with resources `rdb`
// through `proc`, a processor made by mupdf_fast_run.cpp whose state is fast_state(proc).
// Counts tokens in cookie->progress and stops when cookie->abort is set, as MuPDF does.
// `unsupported` comes back, with the processor's state and the collector partly filled, for
// contents this does not repeat exactly: a stream larger than MAX_LEXED_CONTENT, inline images
// (BI), shadings (sh), pattern colours by name, BX/EX sections, optional content given inline,
// unknown or malformed syntax, an operand stack overflow, a string operand past 256 bytes, and
// whatever mupdf_fast_lex.h leaves to MuPDF; the page must then be read again from scratch.
// Throws MuPDF errors (call inside fz_try); a failed C++ allocation sets the collector's
// out_of_memory and stops the run (`finished`).
LexedRun run_lexed_contents(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
                            pdf_obj* contents, fz_cookie* cookie, LexScratch& x);

// Decoded contents past this many bytes are left to MuPDF's interpreter, which streams them:
// statement pages hold tens of kilobytes, and a compressed stream can decode to gigabytes.
inline constexpr std::size_t MAX_LEXED_CONTENT = 4u << 20;

// The resource operators, as pdf-interpret.c runs them (mupdf_fast_resources.cpp). Each throws
// MuPDF's errors, including the "cannot find ... resource" ones MuPDF's interpreter raises.
void lexed_Tf(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              fz_cookie* cookie, const char* name, float size);
void lexed_gs(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              fz_cookie* cookie, const char* name);
void lexed_CS(fz_context* ctx, pdf_processor* proc, pdf_obj* rdb, const char* name, bool stroke);
void lexed_Do(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              const char* name);

}  // namespace form26as::pdf
