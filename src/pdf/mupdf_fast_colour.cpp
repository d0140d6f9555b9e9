// Colours and transparency read straight from the operators, kept as MuPDF 1.21's run processor
// keeps them (the colour space, the clamped components, the alphas and the colour parameters),
// so that a fill is found invisible exactly when the device path finds it so. Falls back for
// pattern and shading colours (painting with them runs the pattern's cell through the device)
// and soft masks (the mask's form is run through the device, and what it draws is collected).
#include <cstdint>
#include <cstring>

#include "pdf/mupdf_fast_state.h"

namespace form26as::pdf {
namespace {

// The state in force now. The reference points at the stack's last entry, so take it afresh after
// a push or pop rather than holding on to it.
FastGState& top(FastState& s) {
  return s.stack.back();
}

// Every operator below calls this before it changes the state or gives up, so that text gathered
// so far goes out under the colour and alpha it was shown with.
void flush(pdf_processor* proc) {
  flush_text(fast_state(proc), proc->hidden > 0);
}

// Also resets the colour, so a bare cs or CS changes what is painted next. The old space is
// dropped before the new one is kept, so the caller must hold its own reference to cs.
void set_colorspace(fz_context* ctx, pdf_processor* proc, FastMaterial& m, const char* name,
                    fz_colorspace* cs) {
  flush(proc);
  if (name != nullptr && std::strcmp(name, "Pattern") == 0) return give_up(fast_state(proc));
  fz_drop_colorspace(ctx, m.cs);
  m.cs = fz_keep_colorspace(ctx, cs);
  // The first four components start as 0 0 0 1, which is black in gray (0), RGB (0 0 0) and CMYK
  // (0 0 0 1) alike.
  m.v[0] = m.v[1] = m.v[2] = 0;
  m.v[3] = 1;
  // Tint spaces (Separation, DeviceN) start at full ink instead: with two colorants, v[0] and v[1]
  // become 1.
  if (pdf_is_tint_colorspace(ctx, cs))
    for (int i = 0; i < fz_colorspace_n(ctx, cs); ++i) m.v[i] = 1.0f;
}

// Clamps against the space already in m, so the space must be set first: in device gray, 1.2 is
// kept as 1.
void set_color(fz_context* ctx, pdf_processor* proc, FastMaterial& m, const float* v) {
  flush(proc);
  fz_clamp_color(ctx, m.cs, v, m.v);
}

FastMaterial& fill_of(pdf_processor* proc) {
  return top(fast_state(proc)).fill;
}
FastMaterial& stroke_of(pdf_processor* proc) {
  return top(fast_state(proc)).stroke;
}

void op_ri(fz_context*, pdf_processor* proc, const char* intent) {
  flush(proc);
  fill_of(proc).params.ri = static_cast<std::uint8_t>(fz_lookup_rendering_intent(intent));
  stroke_of(proc).params.ri = fill_of(proc).params.ri;
}
// The blend mode is not kept, as invisible_fill takes only a space, colour, alpha and parameters.
void op_gs_BM(fz_context*, pdf_processor* proc, const char*) {
  flush(proc);
}
// Lower case is the fill's alpha, upper case the stroke's. Out-of-range values are clamped, so
// -0.5 counts as 0, fully transparent.
void op_gs_ca(fz_context*, pdf_processor* proc, float alpha) {
  flush(proc);
  fill_of(proc).alpha = fz_clamp(alpha, 0, 1);
}
void op_gs_CA(fz_context*, pdf_processor* proc, float alpha) {
  flush(proc);
  stroke_of(proc).alpha = fz_clamp(alpha, 0, 1);
}
// A null mask means none is set, and the fast read goes on.
void op_gs_SMask(fz_context*, pdf_processor* proc, pdf_obj* smask, pdf_obj*, float*, int) {
  flush(proc);
  if (smask != nullptr) give_up(fast_state(proc));
}
// Sets both fill and stroke, so a differing op has to come after it or it is overwritten.
void op_gs_OP(fz_context*, pdf_processor* proc, int b) {
  flush(proc);
  fill_of(proc).params.op = stroke_of(proc).params.op = static_cast<std::uint8_t>(b);
}
void op_gs_op(fz_context*, pdf_processor* proc, int b) {
  flush(proc);
  fill_of(proc).params.op = static_cast<std::uint8_t>(b);
}
void op_gs_OPM(fz_context*, pdf_processor* proc, int i) {
  flush(proc);
  fill_of(proc).params.opm = stroke_of(proc).params.opm = static_cast<std::uint8_t>(i);
}
// Any name but ON stores 0.
void op_gs_UseBlackPtComp(fz_context* ctx, pdf_processor* proc, pdf_obj* obj) {
  flush(proc);
  const auto on = static_cast<std::uint8_t>(pdf_name_eq(ctx, obj, PDF_NAME(ON)));
  fill_of(proc).params.bp = stroke_of(proc).params.bp = on;
}

void op_CS(fz_context* ctx, pdf_processor* proc, const char* name, fz_colorspace* cs) {
  set_colorspace(ctx, proc, stroke_of(proc), name, cs);
}
void op_cs(fz_context* ctx, pdf_processor* proc, const char* name, fz_colorspace* cs) {
  set_colorspace(ctx, proc, fill_of(proc), name, cs);
}
void op_SC(fz_context* ctx, pdf_processor* proc, int, float* v) {
  set_color(ctx, proc, stroke_of(proc), v);
}
void op_sc(fz_context* ctx, pdf_processor* proc, int, float* v) {
  set_color(ctx, proc, fill_of(proc), v);
}
// Gives up as soon as the pattern is chosen, even if nothing is painted with it later.
void op_pattern(fz_context*, pdf_processor* proc, const char*, pdf_pattern*, int, float*) {
  flush(proc);
  give_up(fast_state(proc));
}
void op_shade(fz_context*, pdf_processor* proc, const char*, fz_shade*) {
  flush(proc);
  give_up(fast_state(proc));
}
// The order matters: set_colorspace resets the components, so the colour must follow it. The null
// name skips the Pattern test, which only cs and CS need.
template <bool Stroke>
void op_device_color(fz_context* ctx, pdf_processor* proc, fz_colorspace* cs, const float* v) {
  FastMaterial& m = Stroke ? stroke_of(proc) : fill_of(proc);
  set_colorspace(ctx, proc, m, nullptr, cs);
  set_color(ctx, proc, m, v);
}
void op_G(fz_context* ctx, pdf_processor* proc, float g) {
  op_device_color<true>(ctx, proc, fz_device_gray(ctx), &g);
}
void op_g(fz_context* ctx, pdf_processor* proc, float g) {
  op_device_color<false>(ctx, proc, fz_device_gray(ctx), &g);
}
void op_RG(fz_context* ctx, pdf_processor* proc, float r, float g, float b) {
  const float v[3] = {r, g, b};
  op_device_color<true>(ctx, proc, fz_device_rgb(ctx), v);
}
void op_rg(fz_context* ctx, pdf_processor* proc, float r, float g, float b) {
  const float v[3] = {r, g, b};
  op_device_color<false>(ctx, proc, fz_device_rgb(ctx), v);
}
void op_K(fz_context* ctx, pdf_processor* proc, float c, float m, float y, float k) {
  const float v[4] = {c, m, y, k};
  op_device_color<true>(ctx, proc, fz_device_cmyk(ctx), v);
}
// CMYK components are amounts of ink, so 0 0 0 0 k is white, where gray needs 1 g.
void op_k(fz_context* ctx, pdf_processor* proc, float c, float m, float y, float k) {
  const float v[4] = {c, m, y, k};
  op_device_color<false>(ctx, proc, fz_device_cmyk(ctx), v);
}

}  // namespace

// Call before the contents run. MuPDF passes over an operator whose slot is null, so one left out
// here would leave the kept colour stale without any error.
void set_colour_operators(pdf_processor* p) {
  p->op_ri = op_ri;
  p->op_gs_BM = op_gs_BM;
  p->op_gs_SMask = op_gs_SMask;
  p->op_gs_ca = op_gs_ca;
  p->op_gs_CA = op_gs_CA;
  p->op_gs_OP = op_gs_OP;
  p->op_gs_op = op_gs_op;
  p->op_gs_OPM = op_gs_OPM;
  p->op_gs_UseBlackPtComp = op_gs_UseBlackPtComp;
  p->op_CS = op_CS;
  p->op_cs = op_cs;
  p->op_SC_color = op_SC;
  p->op_sc_color = op_sc;
  p->op_SC_pattern = p->op_sc_pattern = op_pattern;
  p->op_SC_shade = p->op_sc_shade = op_shade;
  p->op_G = op_G;
  p->op_g = op_g;
  p->op_RG = op_RG;
  p->op_rg = op_rg;
  p->op_K = op_K;
  p->op_k = op_k;
}

}  // namespace form26as::pdf
