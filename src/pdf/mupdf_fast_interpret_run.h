// The state of one run of our own content-stream interpreter, shared by its operand reading
// (mupdf_fast_interpret.cpp) and its operators (mupdf_fast_operators.cpp).
#pragma once

#include <cstddef>

#include "pdf/mupdf_fast_interpret.h"

namespace form26as::pdf {

inline constexpr int STACK_SIZE = 32;           // pdf_csi's operand stack
inline constexpr std::size_t MAX_STRING = 256;  // pdf_csi's string operand
inline constexpr int MAX_NESTING = 32;          // arrays and dictionaries skipped inside each other

enum class Obj { none, array, name, other };  // what the operator's object is

// What reading an operand or running an operator came to: go on, stop the contents there (MuPDF
// stops too), or leave the page to MuPDF's interpreter.
enum class Step { go_on, stop, unsupported };

// One run: what it runs with, and the operands gathered for the next operator (the strings and
// arrays among them in LexScratch, outside MuPDF's error jumps).
struct Run {
  fz_context* ctx;
  pdf_processor* proc;
  pdf_document* doc;
  pdf_obj* rdb;
  fz_cookie* cookie;
  LexScratch& x;
  float stack[STACK_SIZE] = {};
  int top = 0;
  Obj obj = Obj::none;
  bool has_string = false;  // string_len > 0 in MuPDF: Tj shows x.string, else nothing
  bool in_text = false;
  int gstate = 0;
  int tokens = 0;  // run so far, as MuPDF counts them in cookie->progress
};

// Runs the operator just read (x.lexer.key) with the operands gathered, as pdf_process_keyword
// runs it; throws MuPDF's errors.
Step run_operator(Run& r);

}  // namespace form26as::pdf
