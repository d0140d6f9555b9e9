// The operator-level read against the device, fed mutated PDFs (seeds: small statements, pages
// that make the fast read fall back, content streams at their syntax corners). Every page must
// give the same drawing three ways (the device, the fast read with MuPDF's interpreter, the fast
// read with our own), to the last bit, or fail the same way; pages where the fast read falls
// back are compared too (they must then be the device's own drawing).
#include <cstdint>
#include <string>

#include "fuzz_util.h"
#include "pdf/document.h"
#include "pdf/mupdf_layer.h"

using namespace form26as;
using namespace form26as::pdf;
using form26as::fuzz::fail;

namespace {

// Pages compared per input: enough for the seeds, and a bound on time per input.
constexpr int MAX_PAGES = 8;

struct Outcome {
  PageDrawing drawing;
  std::string failure;
};

Outcome draw(Session& session, int index, Reading reading) {
  Outcome o;
  try {
    o.drawing = draw_page(session, index, reading);
  } catch (const PdfError& e) {
    o.failure = e.what();
  }
  return o;
}

bool same(const PageDrawing& a, const PageDrawing& b) {
  if (a.rulings != b.rulings || a.glyphs.size() != b.glyphs.size()) return false;
  for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
    const Glyph &x = a.glyphs[i], &y = b.glyphs[i];
    // Bitwise for the doubles: a NaN never gets here (boxes are checked finite), and -0 vs 0
    // would be a difference worth seeing.
    if (x.ch != y.ch || !(x.box == y.box) || x.size != y.size) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file(".pdf");
  file.write(data, size);
  SessionPtr device, interpreted, fast;
  int pages = 0;
  try {
    device = open_session(file.path(), nullptr);
    interpreted = open_session(file.path(), nullptr);
    fast = open_session(file.path(), nullptr);
    pages = session_page_count(*device);
    if (session_page_count(*fast) != pages || session_page_count(*interpreted) != pages)
      fail("the sessions count different pages");
  } catch (const PdfError&) {
    return 0;  // not a document both can read: nothing to compare
  }
  for (int i = 0; i < pages && i < MAX_PAGES; ++i) {
    const Outcome a = draw(*device, i, Reading::device_only);
    const Outcome b = draw(*fast, i, Reading::fast_first);
    const Outcome c = draw(*interpreted, i, Reading::interpreted_first);
    if (a.failure != b.failure || c.failure != b.failure)
      fail(("page outcome differs: '" + a.failure + "' vs '" + b.failure + "' vs '" + c.failure +
            "'")
               .c_str());
    if (!same(a.drawing, b.drawing)) fail("page drawing differs between the device and ours");
    if (!same(c.drawing, b.drawing)) fail("page drawing differs between the interpreters");
  }
  return 0;
}
