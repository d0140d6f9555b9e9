// Text read straight from the operators, as MuPDF 1.21's run processor places it: each character
// code decoded by the font's encoding, its glyph matrix made from the text state and the text
// matrix (the same float arithmetic as pdf_tos_make_trm), its Unicode from the font's ToUnicode
// map or its CID-to-Unicode table, and the glyph handed to the collector with the same box the
// device path gives it (collect_char). Nothing is rendered and no fz_text is built.
// Falls back (give_up) where the device path would do something this cannot repeat exactly:
// Type 3 fonts (their glyphs are content streams run through the device), vertical writing,
// text shown without a font or with a code the encoding does not map (MuPDF warns and skips),
// and a text object that starts with the same glyph at the same place as the one sent before
// it (the device drops such a repeat only when MuPDF reuses the freed text's memory, which this
// cannot know).
#include <cstring>

#include "pdf/mupdf_fast_state.h"
#include "pdf/mupdf_matrix.h"

namespace form26as::pdf {
namespace {

FastGState& top(FastState& s) {
  return s.stack.back();
}

bool same_item(const fz_text_item& a, const fz_text_item& b) {
  return a.x == b.x && a.y == b.y && a.gid == b.gid && a.ucs == b.ucs;
}

bool same_matrix(const fz_matrix& a, const fz_matrix& b) {
  return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.e == b.e && a.f == b.f;
}

// Device calls a text object in render mode `mode` (0 to 7) makes (fill, stroke, clip, invisible).
std::size_t text_calls(int mode) {
  static constexpr std::size_t CALLS[8] = {1, 1, 2, 1, 2, 2, 3, 1};
  return CALLS[mode];
}

// The width, glyph, advance and characters of `cid` as MuPDF's run processor and the device
// work them out per character (pdf_tos_make_trm, pdf_show_char, collect_text); all depend on the
// font and the code alone, so a simple font's are worked out once per page.
const FastChar& char_of(fz_context* ctx, FastState& s, pdf_font_desc* fontdesc, int cid,
                        FastChar& scratch) {
  FastFontCache& cache = s.font_cache;
  if (cache.font != fontdesc) {
    pdf_drop_font(ctx, cache.font);
    cache.font = pdf_keep_font(ctx, fontdesc);
    cache.box = font_box(ctx, fontdesc->font);
    for (FastChar& c : cache.chars) c.known = false;
  }
  FastChar& c = cid >= 0 && cid < 256 ? cache.chars[static_cast<std::size_t>(cid)] : scratch;
  if (c.known) return c;
  const pdf_hmtx h = pdf_lookup_hmtx(ctx, fontdesc, cid);
  c.w0 = h.w * 0.001f;
  c.gid = pdf_font_cid_to_gid(ctx, fontdesc, cid);
  c.ucslen = 0;
  if (fontdesc->to_unicode) c.ucslen = pdf_lookup_cmap_full(fontdesc->to_unicode, cid, c.ucs);
  if (c.ucslen == 0 && static_cast<std::size_t>(cid) < fontdesc->cid_to_ucs_len) {
    c.ucs[0] = fontdesc->cid_to_ucs[cid];
    c.ucslen = 1;
  }
  if (c.ucslen == 0 || (c.ucslen == 1 && c.ucs[0] == 0)) {
    c.ucs[0] = FZ_REPLACEMENT_CHARACTER;
    c.ucslen = 1;
  }
  c.advance = c.gid >= 0 ? fz_advance_glyph(ctx, fontdesc->font, c.gid, 0) : 0.0f;
  c.known = true;
  return c;
}

void show_char(fz_context* ctx, FastState& s, int cid) {
  FastGState& g = top(s);
  pdf_font_desc* fontdesc = g.text.font;
  if (fontdesc->wmode != 0 || fz_font_t3_procs(ctx, fontdesc->font) != nullptr) return give_up(s);
  FastChar scratch;
  const FastChar& ch = char_of(ctx, s, fontdesc, cid, scratch);
  if (ch.gid < 0) return give_up(s);  // the device would read it as part of a ligature
  // pdf_tos_make_trm without the glyph's bounding box, which only sizes a group.
  fz_matrix tsm;
  tsm.a = g.text.size * g.text.scale;
  tsm.b = 0;
  tsm.c = 0;
  tsm.d = g.text.size;
  tsm.e = 0;
  tsm.f = g.text.rise;
  const float char_tx = (ch.w0 * g.text.size + g.text.char_space) * g.text.scale;
  const fz_matrix trm = concat(tsm, s.tos.tm);

  if (!s.in_text || g.text.render != s.text_mode) {
    flush_text(s, s.proc->hidden > 0);
    if (s.fall_back) return;
    s.in_text = true;
    s.text_mode = g.text.render;
    s.text_first_glyph = s.collector->drawing.glyphs.size();
    s.text_has_items = false;
  }

  fz_text_item items[8];
  for (int i = 0; i < ch.ucslen; ++i) items[i] = {trm.e, trm.f, i == 0 ? ch.gid : -1, ch.ucs[i]};
  if (!s.text_has_items) {
    s.text_first_item = items[0];
    s.text_has_items = true;
  }
  collect_char(*s.collector, s.font_cache.box, ch.advance, trm, g.ctm, items, ch.ucslen);
  s.tos.tm = pre_translate(s.tos.tm, char_tx, 0);
}

void show_space(FastState& s, float tadj) {
  s.tos.tm = pre_translate(s.tos.tm, tadj * top(s).text.scale, 0);
}

void show_string(fz_context* ctx, FastState& s, const unsigned char* buf, std::size_t len) {
  pdf_font_desc* fontdesc = top(s).text.font;
  if (fontdesc == nullptr) return give_up(s);
  const unsigned char* end = buf + len;
  while (buf < end && !s.fall_back) {
    unsigned int cpt = 0;
    const int w = pdf_decode_cmap(fontdesc->encoding, const_cast<unsigned char*>(buf),
                                  const_cast<unsigned char*>(end), &cpt);
    buf += w;
    const int cid = pdf_lookup_cmap(fontdesc->encoding, cpt);
    if (cid < 0) return give_up(s);
    show_char(ctx, s, cid);
    if (cpt == 32 && w == 1) show_space(s, top(s).text.word_space);
  }
}

// A number in a TJ array: a move back by number/1000 of the font size.
void show_adjustment(FastState& s, float number) {
  show_space(s, -number * top(s).text.size * 0.001f);
}

void op_BT(fz_context*, pdf_processor* proc) {
  FastState& s = fast_state(proc);
  s.tos.tm = fz_identity;
  s.tos.tlm = fz_identity;
}
void op_ET(fz_context*, pdf_processor* proc) {
  flush_text(fast_state(proc), proc->hidden > 0);
}
void op_Tc(fz_context*, pdf_processor* proc, float v) {
  top(fast_state(proc)).text.char_space = v;
}
void op_Tw(fz_context*, pdf_processor* proc, float v) {
  top(fast_state(proc)).text.word_space = v;
}
void op_Tz(fz_context*, pdf_processor* proc, float v) {
  top(fast_state(proc)).text.scale = v / 100;
}
void op_TL(fz_context*, pdf_processor* proc, float v) {
  top(fast_state(proc)).text.leading = v;
}
void op_Tf(fz_context* ctx, pdf_processor* proc, const char*, pdf_font_desc* font, float size) {
  FastGState& g = top(fast_state(proc));
  pdf_drop_font(ctx, g.text.font);
  g.text.font = pdf_keep_font(ctx, font);
  g.text.size = size;
}
void op_Tr(fz_context*, pdf_processor* proc, int render) {
  top(fast_state(proc)).text.render = render;
}
void op_Ts(fz_context*, pdf_processor* proc, float v) {
  top(fast_state(proc)).text.rise = v;
}
void op_Td(fz_context*, pdf_processor* proc, float tx, float ty) {
  pdf_tos_translate(&fast_state(proc).tos, tx, ty);
}
void op_TD(fz_context*, pdf_processor* proc, float tx, float ty) {
  FastState& s = fast_state(proc);
  top(s).text.leading = -ty;
  pdf_tos_translate(&s.tos, tx, ty);
}
void op_Tm(fz_context*, pdf_processor* proc, float a, float b, float c, float d, float e, float f) {
  pdf_tos_set_matrix(&fast_state(proc).tos, a, b, c, d, e, f);
}
void op_Tstar(fz_context*, pdf_processor* proc) {
  FastState& s = fast_state(proc);
  pdf_tos_newline(&s.tos, top(s).text.leading);
}
void op_TJ(fz_context* ctx, pdf_processor* proc, pdf_obj* array) {
  FastState& s = fast_state(proc);
  if (top(s).text.font == nullptr) return give_up(s);
  if (pdf_is_array(ctx, array)) {
    const int n = pdf_array_len(ctx, array);
    for (int i = 0; i < n && !s.fall_back; ++i) {
      pdf_obj* item = pdf_array_get(ctx, array, i);
      if (pdf_is_string(ctx, item))
        show_string(ctx, s, reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, item)),
                    pdf_to_str_len(ctx, item));
      else
        show_adjustment(s, pdf_to_real(ctx, item));
    }
  } else if (pdf_is_string(ctx, array)) {
    show_string(ctx, s, reinterpret_cast<const unsigned char*>(pdf_to_str_buf(ctx, array)),
                pdf_to_str_len(ctx, array));
  }
}
void op_Tj(fz_context* ctx, pdf_processor* proc, char* str, std::size_t len) {
  show_string(ctx, fast_state(proc), reinterpret_cast<const unsigned char*>(str), len);
}
void op_squote(fz_context* ctx, pdf_processor* proc, char* str, std::size_t len) {
  FastState& s = fast_state(proc);
  pdf_tos_newline(&s.tos, top(s).text.leading);
  show_string(ctx, s, reinterpret_cast<const unsigned char*>(str), len);
}
void op_dquote(fz_context* ctx, pdf_processor* proc, float aw, float ac, char* str,
               std::size_t len) {
  FastState& s = fast_state(proc);
  top(s).text.word_space = aw;
  top(s).text.char_space = ac;
  pdf_tos_newline(&s.tos, top(s).text.leading);
  show_string(ctx, s, reinterpret_cast<const unsigned char*>(str), len);
}

}  // namespace

void show_text_array(fz_context* ctx, FastState& s, const std::string& bytes,
                     const TextPiece* pieces, std::size_t n) {
  if (top(s).text.font == nullptr) return give_up(s);
  const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < n && !s.fall_back; ++i) {
    if (pieces[i].is_string)
      show_string(ctx, s, base + pieces[i].offset, pieces[i].len);
    else
      show_adjustment(s, pieces[i].number);
  }
}

void flush_text(FastState& s, bool hidden) noexcept {
  if (!s.in_text) return;
  s.in_text = false;
  if (!s.text_has_items) return;  // MuPDF sends an empty text object nowhere
  auto& glyphs = s.collector->drawing.glyphs;
  // Hidden optional content keeps only what is sent without painting: invisible text (mode 3)
  // and text that clips (modes 4 to 7), decided when the text object ends. A render mode past
  // 7 (or below 0) sends nothing at all.
  if (s.text_mode < 0 || s.text_mode > 7 || (hidden && s.text_mode <= 2)) {
    glyphs.resize(s.text_first_glyph);
    return;
  }
  const fz_matrix ctm = s.stack.back().ctm;
  if (s.sent_text && same_item(s.text_first_item, s.sent_first_item) &&
      same_matrix(ctm, s.sent_ctm))
    return give_up(s);
  s.sent_text = true;
  s.sent_first_item = s.text_first_item;
  s.sent_ctm = ctm;
  s.calls += text_calls(s.text_mode);
}

void set_text_operators(pdf_processor* proc) {
  proc->op_BT = op_BT;
  proc->op_ET = op_ET;
  proc->op_Tc = op_Tc;
  proc->op_Tw = op_Tw;
  proc->op_Tz = op_Tz;
  proc->op_TL = op_TL;
  proc->op_Tf = op_Tf;
  proc->op_Tr = op_Tr;
  proc->op_Ts = op_Ts;
  proc->op_Td = op_Td;
  proc->op_TD = op_TD;
  proc->op_Tm = op_Tm;
  proc->op_Tstar = op_Tstar;
  proc->op_TJ = op_TJ;
  proc->op_Tj = op_Tj;
  proc->op_squote = op_squote;
  proc->op_dquote = op_dquote;
}

}  // namespace form26as::pdf
