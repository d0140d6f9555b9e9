// A page's single Flate-compressed content stream decoded in one call (libdeflate), instead of
// through MuPDF's filter chain, which inflates in small pieces through zlib and copies each out:
// a fifth of the time spent on a page's contents. Only what decodes cleanly is taken; anything
// else is left to MuPDF's stream, which decodes damaged data as far as it goes, with warnings.
#pragma once

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

struct libdeflate_decompressor;

namespace form26as::pdf {

struct InflaterDeleter {
  void operator()(libdeflate_decompressor* d) const noexcept;
};

// One reading thread's room for whole-stream decoding, reused from page to page.
struct InflateScratch {
  std::vector<unsigned char> raw;  // the stream's bytes as stored (decrypted, still compressed)
  std::unique_ptr<libdeflate_decompressor, InflaterDeleter> inflater;  // made at first use
};

// Reads stm to its end into `into`, whose whole size is room (grown as needed, up to `limit`
// bytes, and kept for the next call), then drops stm: the length read, or -1 when it comes to
// `limit` bytes or more or the room for it cannot be had. Throws MuPDF's read errors (call
// inside fz_try); stm is dropped either way.
std::ptrdiff_t read_stream(fz_context* ctx, fz_stream* stm, std::vector<unsigned char>& into,
                           std::size_t limit);

// Decodes `contents` into `out` (resized as needed, never past `limit` bytes) when it is one
// stream stored in the file (not one held in memory), whose only filter is FlateDecode without
// parameters, stored in fewer than `limit` bytes, and whose data inflate cleanly to the end
// (header, blocks and checksum): then gives the decoded length, or -1 when that length is
// `limit` or more, as MuPDF's stream read into the same room would find. Gives nothing when any
// of that does not hold (an array of streams, another filter, parameters, damaged or cut data,
// an error reading the stored bytes, no memory for the decoder): the caller then reads the
// stream through MuPDF, which gives the same bytes for every stream decoded here, and meets the
// same errors. Throws MuPDF's errors only from looking up the stream's dictionary, as MuPDF's
// stream would (call inside fz_try).
std::optional<std::ptrdiff_t> inflate_contents(fz_context* ctx, pdf_obj* contents,
                                               std::vector<unsigned char>& out, std::size_t limit,
                                               InflateScratch& scratch);

}  // namespace form26as::pdf
