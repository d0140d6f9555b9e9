// The statement reader fed mutated statement PDFs (seeds: small generated statements). A file
// either reads, giving rows and header details in valid UTF-8, or fails with one of the PDF
// layer's errors; anything else (a crash, a sanitizer report, another exception) is a fault.
#include <cstdint>

#include "fuzz_util.h"
#include "reader/reader.h"

using namespace form26as;
using form26as::fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile file(".pdf");
  file.write(data, size);
  try {
    const StatementContent content = read_pdf(file.path());
    for (const auto& [numeral, rows] : content.part_rows) {
      if (!fuzz::valid_utf8(numeral)) fail("part numeral is not valid UTF-8");
      for (const RawRow& row : rows)
        for (const Cell& cell : row)
          if (cell && !fuzz::valid_utf8(*cell)) fail("row text is not valid UTF-8");
    }
    for (const auto& [key, cell] : content.meta)
      if (cell && !fuzz::valid_utf8(*cell)) fail("header detail is not valid UTF-8");
  } catch (const pdf::PdfError&) {
    // a clear, typed failure: what a hostile file should give
  }
  return 0;
}
