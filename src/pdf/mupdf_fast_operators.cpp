// The operators of our own content-stream interpreter, run as MuPDF 1.21's pdf_process_keyword
// runs them: the same callbacks of the processor with the same operands (a missing one reads as
// 0), the resource operators through mupdf_fast_resources.cpp, and what only MuPDF's interpreter
// does (inline images, shadings, pattern colours by name, BX/EX sections, unknown operators)
// left to it.
#include <cstring>

#include "pdf/mupdf_fast_interpret_run.h"

namespace form26as::pdf {
namespace {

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

}  // namespace

Step run_operator(Run& r) {
  fz_context* ctx = r.ctx;
  pdf_processor* p = r.proc;
  float* s = r.stack;
  LexScratch& x = r.x;
  const char* name = x.name.c_str();
  char* str = r.has_string ? x.string.data() : NO_STRING;
  const std::size_t len = r.has_string ? x.string.size() : 0;
  // One line per operator, as a table.
  // clang-format off
  switch (x.lexer.key) {
    case op_key("w"): if (p->op_w) p->op_w(ctx, p, s[0]); break;
    case op_key("j"): if (p->op_j) p->op_j(ctx, p, fz_clampi(s[0], 0, 2)); break;
    case op_key("J"): if (p->op_J) p->op_J(ctx, p, fz_clampi(s[0], 0, 2)); break;
    case op_key("M"): if (p->op_M) p->op_M(ctx, p, s[0]); break;
    // MuPDF passes the dash array as an object; the fast processor's d does not read it.
    case op_key("d"): if (p->op_d) p->op_d(ctx, p, nullptr, s[0]); break;
    case op_key("ri"): if (p->op_ri) p->op_ri(ctx, p, name); break;
    case op_key("i"): if (p->op_i) p->op_i(ctx, p, s[0]); break;
    case op_key("gs"): lexed_gs(ctx, p, r.doc, r.rdb, r.cookie, name); break;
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
    case op_key("cm"): if (p->op_cm) p->op_cm(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]); break;
    case op_key("m"): if (p->op_m) p->op_m(ctx, p, s[0], s[1]); break;
    case op_key("l"): if (p->op_l) p->op_l(ctx, p, s[0], s[1]); break;
    case op_key("c"): if (p->op_c) p->op_c(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]); break;
    case op_key("v"): if (p->op_v) p->op_v(ctx, p, s[0], s[1], s[2], s[3]); break;
    case op_key("y"): if (p->op_y) p->op_y(ctx, p, s[0], s[1], s[2], s[3]); break;
    case op_key("h"): if (p->op_h) p->op_h(ctx, p); break;
    case op_key("re"): if (p->op_re) p->op_re(ctx, p, s[0], s[1], s[2], s[3]); break;
    case op_key("S"): if (p->op_S) p->op_S(ctx, p); break;
    case op_key("s"): if (p->op_s) p->op_s(ctx, p); break;
    case op_key("F"): if (p->op_F) p->op_F(ctx, p); break;
    case op_key("f"): if (p->op_f) p->op_f(ctx, p); break;
    case op_key("f*"): if (p->op_fstar) p->op_fstar(ctx, p); break;
    case op_key("B"): if (p->op_B) p->op_B(ctx, p); break;
    case op_key("B*"): if (p->op_Bstar) p->op_Bstar(ctx, p); break;
    case op_key("b"): if (p->op_b) p->op_b(ctx, p); break;
    case op_key("b*"): if (p->op_bstar) p->op_bstar(ctx, p); break;
    case op_key("n"): if (p->op_n) p->op_n(ctx, p); break;
    case op_key("W"): if (p->op_W) p->op_W(ctx, p); break;
    case op_key("W*"): if (p->op_Wstar) p->op_Wstar(ctx, p); break;
    case op_key("BT"):
      r.in_text = true;
      if (p->op_BT) p->op_BT(ctx, p);
      break;
    case op_key("ET"):
      r.in_text = false;
      if (p->op_ET) p->op_ET(ctx, p);
      break;
    case op_key("Tc"): if (p->op_Tc) p->op_Tc(ctx, p, s[0]); break;
    case op_key("Tw"): if (p->op_Tw) p->op_Tw(ctx, p, s[0]); break;
    case op_key("Tz"): if (p->op_Tz) p->op_Tz(ctx, p, s[0]); break;
    case op_key("TL"): if (p->op_TL) p->op_TL(ctx, p, s[0]); break;
    case op_key("Tr"): if (p->op_Tr) p->op_Tr(ctx, p, static_cast<int>(s[0])); break;
    case op_key("Ts"): if (p->op_Ts) p->op_Ts(ctx, p, s[0]); break;
    case op_key("Tf"): lexed_Tf(ctx, p, r.doc, r.rdb, r.cookie, name, s[0]); break;
    case op_key("Td"): if (p->op_Td) p->op_Td(ctx, p, s[0], s[1]); break;
    case op_key("TD"): if (p->op_TD) p->op_TD(ctx, p, s[0], s[1]); break;
    case op_key("Tm"): if (p->op_Tm) p->op_Tm(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]); break;
    case op_key("T*"): if (p->op_Tstar) p->op_Tstar(ctx, p); break;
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
    case op_key("Tj"): if (p->op_Tj) p->op_Tj(ctx, p, str, len); break;
    case op_key("'"): if (p->op_squote) p->op_squote(ctx, p, str, len); break;
    case op_key("\""): if (p->op_dquote) p->op_dquote(ctx, p, s[0], s[1], str, len); break;
    case op_key("d0"): if (p->op_d0) p->op_d0(ctx, p, s[0], s[1]); break;
    case op_key("d1"): if (p->op_d1) p->op_d1(ctx, p, s[0], s[1], s[2], s[3], s[4], s[5]); break;
    case op_key("CS"): lexed_CS(ctx, p, r.rdb, name, true); break;
    case op_key("cs"): lexed_CS(ctx, p, r.rdb, name, false); break;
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
    case op_key("G"): if (p->op_G) p->op_G(ctx, p, s[0]); break;
    case op_key("g"): if (p->op_g) p->op_g(ctx, p, s[0]); break;
    case op_key("RG"): if (p->op_RG) p->op_RG(ctx, p, s[0], s[1], s[2]); break;
    case op_key("rg"): if (p->op_rg) p->op_rg(ctx, p, s[0], s[1], s[2]); break;
    case op_key("K"): if (p->op_K) p->op_K(ctx, p, s[0], s[1], s[2], s[3]); break;
    case op_key("k"): if (p->op_k) p->op_k(ctx, p, s[0], s[1], s[2], s[3]); break;
    case op_key("Do"): lexed_Do(ctx, p, r.doc, r.rdb, name); break;
    case op_key("MP"): if (p->op_MP) p->op_MP(ctx, p, name); break;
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
  // clang-format on
  return Step::go_on;
}

// Keeps the token just read as an operand; false when MuPDF would not take it as one.
}  // namespace form26as::pdf
