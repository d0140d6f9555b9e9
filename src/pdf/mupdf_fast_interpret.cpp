// Our own content-stream interpreter (see mupdf_fast_interpret.h): pdf_process_stream and
// pdf_process_keyword of MuPDF 1.21 over tokens from memory. It keeps MuPDF's operand rules: 32
// numbers at most, missing operands read as 0, the first name is the operator's and a later
// one its object, a string of up to 256 bytes is kept aside, an array inside a text object is a
// TJ array, the last array or dictionary is the operator's object, Q only undoes the contents'
// own q's, and tokens are counted in the cookie one by one.
#include "pdf/mupdf_fast_interpret.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "pdf/mupdf_fast_interpret_run.h"

namespace form26as::pdf {
namespace {

// MuPDF's check before each token: stop when asked to, else count the token.
bool stopped(Run& r) {
  if (r.cookie == nullptr) return false;
  if (std::atomic_ref<int>(r.cookie->abort).load(std::memory_order_relaxed) != 0) return true;
  std::atomic_ref<int>(r.cookie->progress).store(++r.tokens, std::memory_order_relaxed);
  return false;
}

bool out_of_memory(Run& r) {
  fast_state(r.proc).collector->out_of_memory = true;
  return false;
}

// Keeps the token just read (a number or a string) as the next element of the array operand.
bool add_piece(Run& r, Token t) {
  LexScratch& x = r.x;
  try {
    TextPiece piece;
    if (t == Token::string) {
      piece.offset = static_cast<std::uint32_t>(x.bytes.size());
      piece.len = static_cast<std::uint32_t>(x.lexer.text.size());
      piece.is_string = true;
      x.bytes += x.lexer.text;
    } else {
      piece.number = x.lexer.number;
    }
    x.pieces.push_back(piece);
    return true;
  } catch (...) {
    return out_of_memory(r);
  }
}

// An array inside a text object: its tokens are counted one by one, and only strings and
// numbers may be in it (MuPDF runs Tw and Tc found inside it; that is left to MuPDF).
Step text_array(Run& r) {
  for (;;) {
    if (stopped(r)) return Step::stop;
    const Token t = next_token(r.x.lexer);
    switch (t) {
      case Token::close_array:
        return Step::go_on;
      case Token::number:
      case Token::string:
        if (!add_piece(r, t)) return Step::stop;
        break;
      case Token::end:
        return Step::stop;  // MuPDF ends the contents there, the array unused
      default:
        return Step::unsupported;
    }
  }
}

Step skip_dict(Run& r, int depth);

// An array outside a text object (pdf_parse_array, its tokens not counted). At the top, numbers
// and strings are kept; names, constants and nested arrays and dictionaries make it an object
// nothing here reads (*flat false). Anything else is left to MuPDF.
Step array(Run& r, int depth, bool* flat) {
  if (depth > MAX_NESTING) return Step::unsupported;
  for (;;) {
    const Token t = next_token(r.x.lexer);
    Step step = Step::go_on;
    switch (t) {
      case Token::close_array:
        return Step::go_on;
      case Token::number:
      case Token::string:
        if (depth == 0 && !add_piece(r, t)) return Step::stop;
        break;
      case Token::name:
      case Token::constant:
        *flat = false;
        break;
      case Token::open_array:
        *flat = false;
        step = array(r, depth + 1, flat);
        break;
      case Token::open_dict:
        *flat = false;
        step = skip_dict(r, depth + 1);
        break;
      default:
        return Step::unsupported;
    }
    if (step != Step::go_on) return step;
  }
}

// A dictionary operand (pdf_parse_dict, its tokens not counted), skipped: only BDC and DP take
// one, and neither reads it here. Keys must be names; a number must be followed by the next key
// or the end (MuPDF reads "1 0 R" as a reference, and other runs of numbers oddly).
Step skip_dict(Run& r, int depth) {
  if (depth > MAX_NESTING) return Step::unsupported;
  bool flat = true;
  Token t = next_token(r.x.lexer);
  for (;;) {
    if (t == Token::close_dict) return Step::go_on;
    if (t != Token::name) return Step::unsupported;
    Step step = Step::go_on;
    switch (next_token(r.x.lexer)) {
      case Token::number:
        t = next_token(r.x.lexer);
        if (t != Token::name && t != Token::close_dict) return Step::unsupported;
        continue;
      case Token::name:
      case Token::string:
      case Token::constant:
        break;
      case Token::open_array:
        step = array(r, depth + 1, &flat);
        break;
      case Token::open_dict:
        step = skip_dict(r, depth + 1);
        break;
      default:
        return Step::unsupported;
    }
    if (step != Step::go_on) return step;
    t = next_token(r.x.lexer);
  }
}

Step operand(Run& r, Token t) {
  LexScratch& x = r.x;
  switch (t) {
    case Token::number:
      if (r.top == STACK_SIZE) return Step::unsupported;  // a syntax error to MuPDF
      r.stack[r.top++] = x.lexer.number;
      return Step::go_on;
    case Token::string:
      // A longer string becomes MuPDF's operator object, which Tj reads only when the string
      // operand is empty: left to MuPDF.
      if (x.lexer.text.size() > MAX_STRING) return Step::unsupported;
      x.string.swap(x.lexer.text);
      r.has_string = !x.string.empty();
      return Step::go_on;
    case Token::name:
      if (x.name.empty()) {
        x.name.swap(x.lexer.text);
      } else {
        x.extra_name.swap(x.lexer.text);
        r.obj = Obj::name;
      }
      return Step::go_on;
    case Token::open_array: {
      x.pieces.clear();
      x.bytes.clear();
      if (r.in_text) {
        r.obj = Obj::array;
        return text_array(r);
      }
      bool flat = true;
      const Step step = array(r, 0, &flat);
      r.obj = flat ? Obj::array : Obj::other;
      return step;
    }
    case Token::open_dict:
      r.obj = Obj::other;
      return skip_dict(r, 0);
    default:  // a constant, a closing bracket or an error: syntax errors to MuPDF
      return Step::unsupported;
  }
}

void clear_operands(Run& r) {
  for (int i = 0; i < r.top; ++i) r.stack[i] = 0;
  r.top = 0;
  r.x.name.clear();
  r.has_string = false;
  r.obj = Obj::none;
}

LexedRun interpret(Run& r) {
  for (;;) {
    if (stopped(r)) break;
    const Token t = next_token(r.x.lexer);
    Step step;
    if (t == Token::end) break;
    if (t == Token::keyword) {
      step = run_operator(r);
      clear_operands(r);
    } else {
      step = operand(r, t);
    }
    if (r.x.lexer.out_of_memory) {  // the tokenizer's answer was unsupported
      out_of_memory(r);
      return LexedRun::finished;
    }
    if (step == Step::unsupported) return LexedRun::unsupported;
    if (step == Step::stop) break;
  }
  // pdf_process_end: the contents' own q's undone, then the end of the contents.
  while (r.gstate > 0) {
    if (r.proc->op_Q) r.proc->op_Q(r.ctx, r.proc);
    --r.gstate;
  }
  if (r.proc->op_END) r.proc->op_END(r.ctx, r.proc);
  return LexedRun::finished;
}

// Decodes the contents into x.content, streams of an array joined as MuPDF joins them; their
// length, or -1 when they come to more than MAX_LEXED_CONTENT bytes or the room for them
// cannot be had.
std::ptrdiff_t load_contents(fz_context* ctx, pdf_document* doc, pdf_obj* contents,
                             std::vector<unsigned char>& content, InflateScratch& inflate) {
  if (const auto whole = inflate_contents(ctx, contents, content, MAX_LEXED_CONTENT, inflate))
    return *whole;
  return read_stream(ctx, pdf_open_contents_stream(ctx, doc, contents), content, MAX_LEXED_CONTENT);
}

}  // namespace

LexedRun run_lexed_contents(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
                            pdf_obj* contents, fz_cookie* cookie, LexScratch& x) {
  if (contents == nullptr) return LexedRun::finished;  // MuPDF runs nothing, not even the end
  LexedRun result = LexedRun::unsupported;
  fz_var(result);
  fz_defer_reap_start(ctx);
  fz_try(ctx) {
    const std::ptrdiff_t len = load_contents(ctx, doc, contents, x.content, x.inflate);
    if (len >= 0) {
      if (cookie != nullptr) {
        cookie->progress_max = -1;
        std::atomic_ref<int>(cookie->progress).store(0, std::memory_order_relaxed);
      }
      x.lexer.p = x.content.data();
      x.lexer.end = x.content.data() + len;
      x.lexer.out_of_memory = false;
      x.name.clear();
      Run r{ctx, proc, doc, rdb, cookie, x};
      result = interpret(r);
    }
  }
  fz_always(ctx) {
    fz_defer_reap_end(ctx);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
  return result;
}

}  // namespace form26as::pdf
