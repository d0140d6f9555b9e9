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

namespace form26as::pdf {
namespace {

constexpr int STACK_SIZE = 32;           // pdf_csi's operand stack
constexpr std::size_t MAX_STRING = 256;  // pdf_csi's string operand
constexpr int MAX_NESTING = 32;          // arrays and dictionaries skipped inside each other

enum class Obj { none, array, name, other };  // what the operator's object is

enum class Step { go_on, stop, unsupported };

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

char NO_STRING[1] = {0};

// BDC: only optional content matters (a group switched off hides what follows up to its EMC);
// a group given by name is looked up by MuPDF as its interpreter looks it up.
Step marked_content(Run& r) {
  fz_context* ctx = r.ctx;
  pdf_processor* p = r.proc;
  if (p->op_BDC) return Step::unsupported;  // it would need the properties as an object
  if (p->hidden > 0) {
    ++p->hidden;
    return Step::go_on;
  }
  if (r.x.name != "OC") return Step::go_on;
  if (r.obj != Obj::name && r.obj != Obj::none) return Step::unsupported;
  pdf_obj* group = nullptr;
  int hidden = 0;
  fz_var(group);
  fz_var(hidden);
  fz_try(ctx) {
    if (r.obj == Obj::name) group = pdf_new_name(ctx, r.x.extra_name.c_str());
    hidden = pdf_is_ocg_hidden(ctx, r.doc, r.rdb, p->usage, group);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, group);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
  if (hidden != 0) ++p->hidden;
  return Step::go_on;
}

// The operator just read, run as pdf_process_keyword runs it.
Step keyword(Run& r) {
  fz_context* ctx = r.ctx;
  pdf_processor* p = r.proc;
  float* s = r.stack;
  LexScratch& x = r.x;
  const char* name = x.name.c_str();
  char* str = r.has_string ? x.string.data() : NO_STRING;
  const std::size_t len = r.has_string ? x.string.size() : 0;
  switch (x.lexer.key) {
    case op_key("w"):
      if (p->op_w) p->op_w(ctx, p, s[0]);
      break;
    case op_key("j"):
      if (p->op_j) p->op_j(ctx, p, fz_clampi(s[0], 0, 2));
      break;
    case op_key("J"):
      if (p->op_J) p->op_J(ctx, p, fz_clampi(s[0], 0, 2));
      break;
    case op_key("M"):
      if (p->op_M) p->op_M(ctx, p, s[0]);
      break;
    // MuPDF passes the dash array as an object; the fast processor's d does not read it.
    case op_key("d"):
      if (p->op_d) p->op_d(ctx, p, nullptr, s[0]);
      break;
    case op_key("ri"):
      if (p->op_ri) p->op_ri(ctx, p, name);
      break;
    case op_key("i"):
      if (p->op_i) p->op_i(ctx, p, s[0]);
      break;
    case op_key("gs"):
      lexed_gs(ctx, p, r.doc, r.rdb, r.cookie, name);
      break;
    case op_key("q"):
      if (p->op_q) p->op_q(ctx, p);
      ++r.gstate;
      break;
    case op_key("Q"):
      if (r.gstate > 0) {
        if (p->op_Q) p->op_Q(ctx, p);
        --r.gstate;
      }
      break;
    case op_key("cm"):
      if (p->op_cm) p->op_cm(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]);
      break;
    case op_key("m"):
      if (p->op_m) p->op_m(ctx, p, s[0], s[1]);
      break;
    case op_key("l"):
      if (p->op_l) p->op_l(ctx, p, s[0], s[1]);
      break;
    case op_key("c"):
      if (p->op_c) p->op_c(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]);
      break;
    case op_key("v"):
      if (p->op_v) p->op_v(ctx, p, s[0], s[1], s[2], s[3]);
      break;
    case op_key("y"):
      if (p->op_y) p->op_y(ctx, p, s[0], s[1], s[2], s[3]);
      break;
    case op_key("h"):
      if (p->op_h) p->op_h(ctx, p);
      break;
    case op_key("re"):
      if (p->op_re) p->op_re(ctx, p, s[0], s[1], s[2], s[3]);
      break;
    case op_key("S"):
      if (p->op_S) p->op_S(ctx, p);
      break;
    case op_key("s"):
      if (p->op_s) p->op_s(ctx, p);
      break;
    case op_key("F"):
      if (p->op_F) p->op_F(ctx, p);
      break;
    case op_key("f"):
      if (p->op_f) p->op_f(ctx, p);
      break;
    case op_key("f*"):
      if (p->op_fstar) p->op_fstar(ctx, p);
      break;
    case op_key("B"):
      if (p->op_B) p->op_B(ctx, p);
      break;
    case op_key("B*"):
      if (p->op_Bstar) p->op_Bstar(ctx, p);
      break;
    case op_key("b"):
      if (p->op_b) p->op_b(ctx, p);
      break;
    case op_key("b*"):
      if (p->op_bstar) p->op_bstar(ctx, p);
      break;
    case op_key("n"):
      if (p->op_n) p->op_n(ctx, p);
      break;
    case op_key("W"):
      if (p->op_W) p->op_W(ctx, p);
      break;
    case op_key("W*"):
      if (p->op_Wstar) p->op_Wstar(ctx, p);
      break;
    case op_key("BT"):
      r.in_text = true;
      if (p->op_BT) p->op_BT(ctx, p);
      break;
    case op_key("ET"):
      r.in_text = false;
      if (p->op_ET) p->op_ET(ctx, p);
      break;
    case op_key("Tc"):
      if (p->op_Tc) p->op_Tc(ctx, p, s[0]);
      break;
    case op_key("Tw"):
      if (p->op_Tw) p->op_Tw(ctx, p, s[0]);
      break;
    case op_key("Tz"):
      if (p->op_Tz) p->op_Tz(ctx, p, s[0]);
      break;
    case op_key("TL"):
      if (p->op_TL) p->op_TL(ctx, p, s[0]);
      break;
    case op_key("Tr"):
      if (p->op_Tr) p->op_Tr(ctx, p, static_cast<int>(s[0]));
      break;
    case op_key("Ts"):
      if (p->op_Ts) p->op_Ts(ctx, p, s[0]);
      break;
    case op_key("Tf"):
      lexed_Tf(ctx, p, r.doc, r.rdb, r.cookie, name, s[0]);
      break;
    case op_key("Td"):
      if (p->op_Td) p->op_Td(ctx, p, s[0], s[1]);
      break;
    case op_key("TD"):
      if (p->op_TD) p->op_TD(ctx, p, s[0], s[1]);
      break;
    case op_key("Tm"):
      if (p->op_Tm) p->op_Tm(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]);
      break;
    case op_key("T*"):
      if (p->op_Tstar) p->op_Tstar(ctx, p);
      break;
    case op_key("TJ"):
      // The fast processor's TJ, without an array object: a TJ of a name or a dictionary
      // (nothing to show, but checked) is left to MuPDF.
      if (r.obj == Obj::array)
        show_text_array(ctx, fast_state(p), x.bytes, x.pieces.data(), x.pieces.size());
      else if (r.obj == Obj::none)
        show_text_array(ctx, fast_state(p), x.bytes, nullptr, 0);
      else
        return Step::unsupported;
      break;
    case op_key("Tj"):
      if (p->op_Tj) p->op_Tj(ctx, p, str, len);
      break;
    case op_key("'"):
      if (p->op_squote) p->op_squote(ctx, p, str, len);
      break;
    case op_key("\""):
      if (p->op_dquote) p->op_dquote(ctx, p, s[0], s[1], str, len);
      break;
    case op_key("d0"):
      if (p->op_d0) p->op_d0(ctx, p, s[0], s[1]);
      break;
    case op_key("d1"):
      if (p->op_d1) p->op_d1(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]);
      break;
    case op_key("CS"):
      lexed_CS(ctx, p, r.rdb, name, true);
      break;
    case op_key("cs"):
      lexed_CS(ctx, p, r.rdb, name, false);
      break;
    case op_key("SC"):
    case op_key("SCN"):
    case op_key("sc"):
    case op_key("scn"): {
      if (!x.name.empty()) return Step::unsupported;  // a pattern: left to MuPDF
      const bool stroke = x.lexer.key == op_key("SC") || x.lexer.key == op_key("SCN");
      if (p->op_SC_color && p->op_sc_color)
        (stroke ? p->op_SC_color : p->op_sc_color)(ctx, p, r.top, s);
      break;
    }
    case op_key("G"):
      if (p->op_G) p->op_G(ctx, p, s[0]);
      break;
    case op_key("g"):
      if (p->op_g) p->op_g(ctx, p, s[0]);
      break;
    case op_key("RG"):
      if (p->op_RG) p->op_RG(ctx, p, s[0], s[1], s[2]);
      break;
    case op_key("rg"):
      if (p->op_rg) p->op_rg(ctx, p, s[0], s[1], s[2]);
      break;
    case op_key("K"):
      if (p->op_K) p->op_K(ctx, p, s[0], s[1], s[2], s[3]);
      break;
    case op_key("k"):
      if (p->op_k) p->op_k(ctx, p, s[0], s[1], s[2], s[3]);
      break;
    case op_key("Do"):
      lexed_Do(ctx, p, r.doc, r.rdb, name);
      break;
    case op_key("MP"):
      if (p->op_MP) p->op_MP(ctx, p, name);
      break;
    case op_key("DP"):
      if (p->op_DP) return Step::unsupported;  // it would need the properties as an object
      break;
    case op_key("BMC"):
      if (p->op_BMC) p->op_BMC(ctx, p, name);
      if (p->hidden > 0) ++p->hidden;
      break;
    case op_key("BDC"):
      return marked_content(r);
    case op_key("EMC"):
      if (p->op_EMC) p->op_EMC(ctx, p);
      if (p->hidden > 0) --p->hidden;
      break;
    // Inline images (their data follows the operator unlexed), shadings and BX/EX sections
    // (where unknown operators are let pass) are left to MuPDF, as is any unknown operator.
    default:
      return Step::unsupported;
  }
  return Step::go_on;
}

// Keeps the token just read as an operand; false when MuPDF would not take it as one.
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
      step = keyword(r);
      clear_operands(r);
    } else {
      step = operand(r, t);
    }
    if (step == Step::unsupported) return LexedRun::unsupported;
    if (step == Step::stop) break;
  }
  if (r.x.lexer.out_of_memory) {
    out_of_memory(r);
    return LexedRun::finished;
  }
  // pdf_process_end: the contents' own q's undone, then the end of the contents.
  while (r.gstate > 0) {
    if (r.proc->op_Q) r.proc->op_Q(r.ctx, r.proc);
    --r.gstate;
  }
  if (r.proc->op_END) r.proc->op_END(r.ctx, r.proc);
  return LexedRun::finished;
}

// Makes room for more contents in `content` (its whole size is room; it only grows, so that a
// page reuses the room the pages before it made). False when it cannot.
bool make_room(std::vector<unsigned char>& content) noexcept {
  try {
    content.resize(
        std::min(MAX_LEXED_CONTENT, std::max<std::size_t>(64 << 10, 2 * content.size())));
    return true;
  } catch (...) {
    return false;
  }
}

// Decodes the contents into x.content, streams of an array joined as MuPDF joins them; their
// length, or -1 when they come to more than MAX_LEXED_CONTENT bytes or the room for them
// cannot be had.
std::ptrdiff_t load_contents(fz_context* ctx, pdf_document* doc, pdf_obj* contents,
                             std::vector<unsigned char>& content) {
  fz_stream* stm = pdf_open_contents_stream(ctx, doc, contents);
  std::size_t len = 0;
  int too_large = 0;
  fz_var(len);
  fz_var(too_large);
  fz_try(ctx) {
    for (;;) {
      if (len == content.size() && (len == MAX_LEXED_CONTENT || !make_room(content))) {
        too_large = 1;
        break;
      }
      const std::size_t n = fz_read(ctx, stm, content.data() + len, content.size() - len);
      if (n == 0) break;
      len += n;
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stm);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
  return too_large != 0 ? -1 : static_cast<std::ptrdiff_t>(len);
}

}  // namespace

LexedRun run_lexed_contents(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
                            pdf_obj* contents, fz_cookie* cookie, LexScratch& x) {
  if (contents == nullptr) return LexedRun::finished;  // MuPDF runs nothing, not even the end
  LexedRun result = LexedRun::unsupported;
  fz_var(result);
  fz_defer_reap_start(ctx);
  fz_try(ctx) {
    const std::ptrdiff_t len = load_contents(ctx, doc, contents, x.content);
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
