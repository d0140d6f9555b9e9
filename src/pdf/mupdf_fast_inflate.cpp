#include "pdf/mupdf_fast_inflate.h"

#include <libdeflate.h>

#include <algorithm>

namespace form26as::pdf {
namespace {

// Whether the stream's only filter is FlateDecode (by either of its names), with no parameters:
// a predictor or anything else in DecodeParms would change what comes out.
bool plain_flate(fz_context* ctx, pdf_obj* stream) {
  if (pdf_dict_geta(ctx, stream, PDF_NAME(DecodeParms), PDF_NAME(DP)) != nullptr) return false;
  pdf_obj* filter = pdf_dict_geta(ctx, stream, PDF_NAME(Filter), PDF_NAME(F));
  if (pdf_is_array(ctx, filter)) {
    if (pdf_array_len(ctx, filter) != 1) return false;
    filter = pdf_array_get(ctx, filter, 0);
  }
  return pdf_name_eq(ctx, filter, PDF_NAME(FlateDecode)) || pdf_name_eq(ctx, filter, PDF_NAME(Fl));
}

bool resize(std::vector<unsigned char>& v, std::size_t n) noexcept {
  try {
    v.resize(n);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void InflaterDeleter::operator()(libdeflate_decompressor* d) const noexcept {
  libdeflate_free_decompressor(d);
}

std::ptrdiff_t read_stream(fz_context* ctx, fz_stream* stm, std::vector<unsigned char>& into,
                           std::size_t limit) {
  std::size_t len = 0;
  int too_large = 0;
  fz_var(len);
  fz_var(too_large);
  fz_try(ctx) {
    for (;;) {
      if (len == into.size() &&
          (len >= limit ||
           !resize(into, std::min(limit, std::max<std::size_t>(64 << 10, 2 * into.size()))))) {
        too_large = 1;
        break;
      }
      const std::size_t n = fz_read(ctx, stm, into.data() + len, into.size() - len);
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

std::optional<std::ptrdiff_t> inflate_contents(fz_context* ctx, pdf_obj* contents,
                                               std::vector<unsigned char>& out, std::size_t limit,
                                               InflateScratch& scratch) {
  if (pdf_is_array(ctx, contents) || !pdf_is_stream(ctx, contents) || !plain_flate(ctx, contents))
    return std::nullopt;
  std::ptrdiff_t read = -1;
  fz_var(read);
  fz_try(ctx) {
    read = read_stream(ctx, pdf_open_raw_stream(ctx, contents), scratch.raw, limit);
  }
  fz_catch(ctx) {
    read = -1;  // MuPDF's stream meets the same error, or reads a stream held in memory
  }
  if (read < 0) return std::nullopt;
  const auto raw_len = static_cast<std::size_t>(read);
  if (!scratch.inflater) scratch.inflater.reset(libdeflate_alloc_decompressor());
  if (!scratch.inflater) return std::nullopt;
  // Room as the last page needed, else a guess; doubled while the data need more, up to limit.
  std::size_t room = std::clamp<std::size_t>(std::max(out.size(), 4 * raw_len), 64 << 10, limit);
  for (;;) {
    if (out.size() < room && !resize(out, room)) return -1;  // as MuPDF's read into this room
    std::size_t used = 0, len = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        scratch.inflater.get(), scratch.raw.data(), raw_len, out.data(), room, &used, &len);
    if (result == LIBDEFLATE_SUCCESS) return len >= limit ? -1 : static_cast<std::ptrdiff_t>(len);
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return std::nullopt;
    if (room >= limit) return -1;
    room = std::min(limit, 2 * room);
  }
}

}  // namespace form26as::pdf
