// MuPDF 1.21's fz_concat and fz_pre_translate, inline: the same float operations in the same
// order, so the same bits, without a call into the library for every glyph. (x86-64 does float
// arithmetic in single precision and, without FMA in the baseline, fuses nothing.)
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

namespace form26as::pdf {

// one, then two: as fz_concat(one, two).
inline fz_matrix concat(const fz_matrix& one, const fz_matrix& two) {
  fz_matrix dst;
  dst.a = one.a * two.a + one.b * two.c;
  dst.b = one.a * two.b + one.b * two.d;
  dst.c = one.c * two.a + one.d * two.c;
  dst.d = one.c * two.b + one.d * two.d;
  dst.e = one.e * two.a + one.f * two.c + two.e;
  dst.f = one.e * two.b + one.f * two.d + two.f;
  return dst;
}

// As fz_pre_translate(m, tx, ty).
inline fz_matrix pre_translate(fz_matrix m, float tx, float ty) {
  m.e += tx * m.a + ty * m.c;
  m.f += tx * m.b + ty * m.d;
  return m;
}

}  // namespace form26as::pdf
