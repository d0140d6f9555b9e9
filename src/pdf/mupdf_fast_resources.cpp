// The operators of our own interpreter that reach into the page's resources (Tf, gs, CS and cs,
// Do), written out as MuPDF 1.21's interpreter runs them (pdf-interpret.c: pdf_try_load_font,
// pdf_process_extgstate, pdf_process_CS, pdf_process_Do), so that the same resources are looked
// up, the same objects loaded, the same errors and warnings raised and the same callbacks made.
#include <cstring>

#include "pdf/mupdf_fast_interpret.h"

namespace form26as::pdf {
namespace {

// Loads the font dictionary `font`. A MuPDF error raised by the load is swallowed here, so a
// broken font never stops the page: desc stays null and the fallback font takes its place. The
// caller owns the reference returned.
pdf_font_desc* try_load_font(fz_context* ctx, pdf_document* doc, pdf_obj* rdb, pdf_obj* font,
                             fz_cookie* cookie) {
  pdf_font_desc* desc = nullptr;
  // desc is assigned inside fz_try and read after it; without fz_var its value could be lost in
  // the longjmp an error makes.
  fz_var(desc);
  fz_try(ctx) {
    desc = pdf_load_font(ctx, doc, rdb, font);
  }
  fz_catch(ctx) {
    // Data not yet available is counted in the cookie, which tells the caller that the page was
    // read with something missing.
    if (fz_caught(ctx) == FZ_ERROR_TRYLATER && cookie != nullptr) ++cookie->incomplete;
  }
  // Outside the fz_try on purpose: if even the fallback font fails to load, that error goes up to
  // the caller.
  if (desc == nullptr) desc = pdf_load_hail_mary_font(ctx, doc);
  return desc;
}

// Hands `font` to op_Tf and takes over the caller's reference, dropped whether op_Tf returns or
// throws. A processor that wants the font beyond the call keeps its own reference, as op_Tf in
// mupdf_fast_text.cpp does.
void set_font(fz_context* ctx, pdf_processor* proc, const char* name, pdf_font_desc* font,
              float size) {
  fz_try(ctx) {
    proc->op_Tf(ctx, proc, name, font, size);
  }
  fz_always(ctx) {
    pdf_drop_font(ctx, font);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
}

// Applies an SMask entry: a dictionary sets a mask, the name None clears it, and anything else, a
// missing entry included, leaves the current mask as it is. Calls op_gs_SMask unchecked, so the
// caller must have tested it.
void soft_mask(fz_context* ctx, pdf_processor* proc, pdf_obj* rdb, pdf_obj* obj) {
  if (pdf_is_dict(ctx, obj)) {
    float bc[FZ_MAX_COLORS];
    pdf_obj* xobj = pdf_dict_get(ctx, obj, PDF_NAME(G));
    fz_colorspace* cs = pdf_xobject_colorspace(ctx, xobj);
    // A group without a colour space gets a single backdrop component.
    const int n = cs != nullptr ? fz_colorspace_n(ctx, cs) : 1;
    for (int k = 0; k < n; ++k) bc[k] = 0;  // black by default
    // Black in CMYK is full K, so without a BC entry the backdrop is {0, 0, 0, 1}, where gray
    // gives {0} and RGB {0, 0, 0}.
    if (fz_colorspace_is_cmyk(ctx, cs)) bc[3] = 1.0f;
    fz_drop_colorspace(ctx, cs);
    pdf_obj* given = pdf_dict_get(ctx, obj, PDF_NAME(BC));
    // BC replaces all n components, the K default of 1 included. cs is already dropped here, so
    // only n may be used.
    if (pdf_is_array(ctx, given))
      for (int k = 0; k < n; ++k) bc[k] = pdf_array_get_real(ctx, given, k);
    const int luminosity =
        pdf_name_eq(ctx, pdf_dict_get(ctx, obj, PDF_NAME(S)), PDF_NAME(Luminosity));
    pdf_obj* tr = pdf_dict_get(ctx, obj, PDF_NAME(TR));
    // Only warned about: the mask is still set, without its transfer function.
    if (tr != nullptr && !pdf_name_eq(ctx, tr, PDF_NAME(Identity)))
      fz_warn(ctx, "ignoring transfer function");
    proc->op_gs_SMask(ctx, proc, xobj, rdb, bc, luminosity);
  } else if (pdf_is_name(ctx, obj) && pdf_name_eq(ctx, obj, PDF_NAME(None))) {
    proc->op_gs_SMask(ctx, proc, nullptr, nullptr, nullptr, 0);
  }
}

// pdf_process_extgstate.
void extgstate(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
               fz_cookie* cookie, pdf_obj* dict) {
  // Keys are applied in this fixed order, not in the dictionary's. A key that is absent or of the
  // wrong type fails its type test and leaves that setting untouched, as does an operator the
  // processor left null.
  pdf_obj* obj = pdf_dict_get(ctx, dict, PDF_NAME(LW));
  if (pdf_is_number(ctx, obj) && proc->op_w) proc->op_w(ctx, proc, pdf_to_real(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(LC));
  // Out-of-range styles are clamped, not refused: 7 becomes 2 and -1 becomes 0.
  if (pdf_is_int(ctx, obj) && proc->op_J)
    proc->op_J(ctx, proc, fz_clampi(pdf_to_int(ctx, obj), 0, 2));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(LJ));
  if (pdf_is_int(ctx, obj) && proc->op_j)
    proc->op_j(ctx, proc, fz_clampi(pdf_to_int(ctx, obj), 0, 2));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(ML));
  if (pdf_is_number(ctx, obj) && proc->op_M) proc->op_M(ctx, proc, pdf_to_real(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(D));
  // D holds the dash array and then the phase: [[3 2] 1] passes [3 2] and 1.
  if (pdf_is_array(ctx, obj) && proc->op_d)
    proc->op_d(ctx, proc, pdf_array_get(ctx, obj, 0), pdf_to_real(ctx, pdf_array_get(ctx, obj, 1)));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(RI));
  if (pdf_is_name(ctx, obj) && proc->op_ri) proc->op_ri(ctx, proc, pdf_to_name(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(FL));
  if (pdf_is_number(ctx, obj) && proc->op_i) proc->op_i(ctx, proc, pdf_to_real(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(Font));
  if (pdf_is_array(ctx, obj) && proc->op_Tf) {
    pdf_obj* ref = pdf_array_get(ctx, obj, 0);
    pdf_obj* size = pdf_array_get(ctx, obj, 1);
    // An entry that is no dictionary still sets a font, the fallback one, so the size takes effect
    // either way.
    pdf_font_desc* font = pdf_is_dict(ctx, ref) ? try_load_font(ctx, doc, rdb, ref, cookie)
                                                : pdf_load_hail_mary_font(ctx, doc);
    set_font(ctx, proc, "ExtGState", font, pdf_to_real(ctx, size));
  }
  obj = pdf_dict_get(ctx, dict, PDF_NAME(OP));
  if (pdf_is_bool(ctx, obj) && proc->op_gs_OP) proc->op_gs_OP(ctx, proc, pdf_to_bool(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(op));
  if (pdf_is_bool(ctx, obj) && proc->op_gs_op) proc->op_gs_op(ctx, proc, pdf_to_bool(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(OPM));
  if (pdf_is_int(ctx, obj) && proc->op_gs_OPM) proc->op_gs_OPM(ctx, proc, pdf_to_int(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(UseBlackPtComp));
  if (pdf_is_name(ctx, obj) && proc->op_gs_UseBlackPtComp)
    proc->op_gs_UseBlackPtComp(ctx, proc, obj);
  obj = pdf_dict_get(ctx, dict, PDF_NAME(TR2));
  if (pdf_is_name(ctx, obj) && !pdf_name_eq(ctx, obj, PDF_NAME(Identity)) &&
      !pdf_name_eq(ctx, obj, PDF_NAME(Default)))
    fz_warn(ctx, "ignoring transfer function");
  if (obj == nullptr) {  // TR counts only without TR2
    pdf_obj* tr = pdf_dict_get(ctx, dict, PDF_NAME(TR));
    if (pdf_is_name(ctx, tr) && !pdf_name_eq(ctx, tr, PDF_NAME(Identity)))
      fz_warn(ctx, "ignoring transfer function");
  }
  obj = pdf_dict_get(ctx, dict, PDF_NAME(CA));
  if (pdf_is_number(ctx, obj) && proc->op_gs_CA) proc->op_gs_CA(ctx, proc, pdf_to_real(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(ca));
  if (pdf_is_number(ctx, obj) && proc->op_gs_ca) proc->op_gs_ca(ctx, proc, pdf_to_real(ctx, obj));
  obj = pdf_dict_get(ctx, dict, PDF_NAME(BM));
  // Of a list of blend modes only the first counts: [Multiply Normal] gives Multiply. An empty
  // array gives null, which sets nothing.
  if (pdf_is_array(ctx, obj)) obj = pdf_array_get(ctx, obj, 0);
  if (pdf_is_name(ctx, obj) && proc->op_gs_BM) proc->op_gs_BM(ctx, proc, pdf_to_name(ctx, obj));
  if (proc->op_gs_SMask) soft_mask(ctx, proc, rdb, pdf_dict_get(ctx, dict, PDF_NAME(SMask)));
}

}  // namespace

// Unlike the other lookups here, a name missing from the resources is no error: the fallback font
// is set at the given size.
void lexed_Tf(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              fz_cookie* cookie, const char* name, float size) {
  if (!proc->op_Tf) return;
  pdf_obj* font = pdf_dict_gets(ctx, pdf_dict_get(ctx, rdb, PDF_NAME(Font)), name);
  pdf_font_desc* desc = pdf_is_dict(ctx, font) ? try_load_font(ctx, doc, rdb, font, cookie)
                                               : pdf_load_hail_mary_font(ctx, doc);
  set_font(ctx, proc, name, desc, size);
}

void lexed_gs(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              fz_cookie* cookie, const char* name) {
  pdf_obj* gs = pdf_dict_gets(ctx, pdf_dict_get(ctx, rdb, PDF_NAME(ExtGState)), name);
  if (gs == nullptr) fz_throw(ctx, FZ_ERROR_MINOR, "cannot find ExtGState resource '%s'", name);
  if (proc->op_gs_begin) proc->op_gs_begin(ctx, proc, name, gs);
  extgstate(ctx, proc, doc, rdb, cookie, gs);
  if (proc->op_gs_end) proc->op_gs_end(ctx, proc);
}

void lexed_CS(fz_context* ctx, pdf_processor* proc, pdf_obj* rdb, const char* name, bool stroke) {
  // Both operators must be present even though one call uses just one of them; otherwise the name
  // is not even looked up, and a missing resource raises no error.
  if (!proc->op_CS || !proc->op_cs) return;
  auto set = stroke ? proc->op_CS : proc->op_cs;
  if (std::strcmp(name, "Pattern") == 0) return set(ctx, proc, "Pattern", nullptr);
  fz_colorspace* cs = nullptr;
  if (std::strcmp(name, "DeviceGray") == 0) {
    // Device spaces are kept so that the drop at the end balances in every branch, as
    // pdf_load_colorspace also returns a reference to release.
    cs = fz_keep_colorspace(ctx, fz_device_gray(ctx));
  } else if (std::strcmp(name, "DeviceRGB") == 0) {
    cs = fz_keep_colorspace(ctx, fz_device_rgb(ctx));
  } else if (std::strcmp(name, "DeviceCMYK") == 0) {
    cs = fz_keep_colorspace(ctx, fz_device_cmyk(ctx));
  } else {
    pdf_obj* obj = pdf_dict_gets(ctx, pdf_dict_get(ctx, rdb, PDF_NAME(ColorSpace)), name);
    if (obj == nullptr) fz_throw(ctx, FZ_ERROR_MINOR, "cannot find ColorSpace resource '%s'", name);
    // Only a bare [Pattern] is caught here; a longer array such as [Pattern DeviceRGB] goes to
    // pdf_load_colorspace.
    if (pdf_is_array(ctx, obj) && pdf_array_len(ctx, obj) == 1 &&
        pdf_name_eq(ctx, pdf_array_get(ctx, obj, 0), PDF_NAME(Pattern)))
      return set(ctx, proc, "Pattern", nullptr);
    cs = pdf_load_colorspace(ctx, obj);
  }
  fz_try(ctx) {
    set(ctx, proc, name, cs);
  }
  fz_always(ctx) {
    fz_drop_colorspace(ctx, cs);
  }
  fz_catch(ctx) {
    fz_rethrow(ctx);
  }
}

void lexed_Do(fz_context* ctx, pdf_processor* proc, pdf_document* doc, pdf_obj* rdb,
              const char* name) {
  pdf_obj* xobj = pdf_dict_gets(ctx, pdf_dict_get(ctx, rdb, PDF_NAME(XObject)), name);
  if (xobj == nullptr) fz_throw(ctx, FZ_ERROR_MINOR, "cannot find XObject resource '%s'", name);
  pdf_obj* subtype = pdf_dict_get(ctx, xobj, PDF_NAME(Subtype));
  if (pdf_name_eq(ctx, subtype, PDF_NAME(Form))) {
    // Subtype2 overrides Form, so a Form whose Subtype2 is PS ends in the PS warning below and
    // never reaches op_Do_form.
    pdf_obj* st = pdf_dict_get(ctx, xobj, PDF_NAME(Subtype2));
    if (st != nullptr) subtype = st;
  }
  if (!pdf_is_name(ctx, subtype)) fz_throw(ctx, FZ_ERROR_MINOR, "no XObject subtype specified");
  // Comes after the subtype test, so a hidden XObject without a subtype still throws, and before
  // pdf_load_image, so a hidden image is never loaded.
  if (pdf_is_ocg_hidden(ctx, doc, rdb, proc->usage, pdf_dict_get(ctx, xobj, PDF_NAME(OC)))) return;
  if (pdf_name_eq(ctx, subtype, PDF_NAME(Form))) {
    if (proc->op_Do_form) proc->op_Do_form(ctx, proc, name, xobj, rdb);
  } else if (pdf_name_eq(ctx, subtype, PDF_NAME(Image))) {
    if (!proc->op_Do_image) return;
    fz_image* image = pdf_load_image(ctx, doc, xobj);
    fz_try(ctx) {
      proc->op_Do_image(ctx, proc, name, image);
    }
    fz_always(ctx) {
      fz_drop_image(ctx, image);
    }
    fz_catch(ctx) {
      fz_rethrow(ctx);
    }
  } else if (std::strcmp(pdf_to_name(ctx, subtype), "PS") == 0) {
    fz_warn(ctx, "ignoring XObject with subtype PS");
  } else {
    fz_warn(ctx, "ignoring XObject with unknown subtype: '%s'", pdf_to_name(ctx, subtype));
  }
}

}  // namespace form26as::pdf
