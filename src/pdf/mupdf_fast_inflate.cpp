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

// Reads the stream's stored bytes into raw; false when they come to limit bytes or more, or the
// room for them cannot be had.
bool read_raw(fz_context* ctx, pdf_obj* contents, std::vector<unsigned char>& raw,
              std::size_t limit, std::size_t& len) {
  fz_stream* stm = pdf_open_raw_stream(ctx, contents);
  len = 0;
  int fits = 1;
  fz_var(fits);
  fz_try(ctx) {
    for (;;) {
      if (len == raw.size() &&
          (len >= limit ||
           !resize(raw, std::min(limit, std::max<std::size_t>(64 << 10, 2 * raw.size()))))) {
        fits = 0;
        break;
      }
      const std::size_t n = fz_read(ctx, stm, raw.data() + len, raw.size() - len);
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
  return fits != 0;
}

}  // namespace

void InflaterDeleter::operator()(libdeflate_decompressor* d) const noexcept {
  libdeflate_free_decompressor(d);
}

std::optional<std::ptrdiff_t> inflate_contents(fz_context* ctx, pdf_obj* contents,
                                               std::vector<unsigned char>& out, std::size_t limit,
                                               InflateScratch& scratch) {
  if (pdf_is_array(ctx, contents) || !pdf_is_stream(ctx, contents) || !plain_flate(ctx, contents))
    return std::nullopt;
  std::size_t raw_len = 0;
  int read = 0;
  fz_var(read);
  fz_try(ctx) {
    read = read_raw(ctx, contents, scratch.raw, limit, raw_len) ? 1 : 0;
  }
  fz_catch(ctx) {
    read = 0;  // MuPDF's stream meets the same error, or reads a stream held in memory
  }
  if (read == 0) return std::nullopt;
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
