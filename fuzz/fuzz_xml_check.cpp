// The save's XML scan (workbook/xml_scan.h) against expat. The first byte of the input picks how
// the rest, the document, is cut into pieces. Checks what the save relies on: a document the
// scan vouches for is one expat parses to its end as well-formed, and the verdict is the same
// whether the document comes whole or in pieces. The same bytes are also scanned as a sheet's
// rows apart from their part (start_rows_scan): rows vouched for there must make a well-formed
// document between a sheet's opening and closing.
#include <expat.h>

#include <cstdint>
#include <string>

#include "fuzz_util.h"
#include "workbook/xml_scan.h"

using namespace form26as;
using form26as::fuzz::fail;

namespace {

bool expat_well_formed(const char* data, std::size_t size) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) fail("expat could not start");
  const bool ok = XML_Parse(parser, data, static_cast<int>(size), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

// Pieces of 1 to limit bytes, their sizes from a small generator seeded by the input.
bool vouched_in_pieces(const char* data, std::size_t size, std::uint8_t how) {
  const std::size_t limit = how & 1 ? 4 : 1 + (how >> 1) * 37;
  std::uint32_t state = 2654435761u * (how + 1u);
  XmlScan scan;
  for (std::size_t at = 0; at < size;) {
    state = state * 1664525u + 1013904223u;
    const std::size_t n = std::min<std::size_t>(size - at, 1 + (state >> 8) % limit);
    scan_xml(scan, data + at, n);
    at += n;
  }
  return vouch_xml(scan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
  if (size == 0) return 0;
  const auto* data = reinterpret_cast<const char*>(input + 1);
  const std::size_t length = size - 1;
  XmlScan whole;
  scan_xml(whole, data, length);
  const bool vouched = vouch_xml(whole);
  if (vouched_in_pieces(data, length, input[0]) != vouched) {
    fail("the scan's verdict depends on how the document is cut into pieces");
  }
  if (vouched && !expat_well_formed(data, length)) {
    fail("the scan vouched for a document expat finds malformed");
  }
  XmlScan rows = start_rows_scan();
  scan_xml(rows, data, length);
  if (at_rows_place(rows)) {
    const std::string part = "<?xml version=\"1.0\"?><worksheet a=\"1\"><sheetData>" +
                             std::string(data, length) + "</sheetData></worksheet>";
    if (!expat_well_formed(part.data(), part.size()))
      fail("the scan vouched for rows that make a sheet expat finds malformed");
  }
  return 0;
}
