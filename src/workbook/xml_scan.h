// A fast, strict check that a part of the workbook is well-formed XML, fed as the part is read.
//
// expat parses about 90 MB/s, slower than the part's compression: checking the sheets with it
// made the save wait on the check. The scan here knows only the plain XML the workbook library
// writes, and checks that completely at several times expat's speed. It never says a part is
// malformed: it either vouches for it or does not, and a part it does not vouch for is left to a
// full XML parser (verify_book inflates it from the zip and parses it with expat).
//
// It vouches only for a document made of: an optional XML declaration at the very first byte
// (version 1.0, encoding UTF-8 if named, standalone yes or no), exactly one root element, start,
// end and empty-element tags properly nested, ASCII names, attributes name="value" or
// name='value' with no '<' in a value and no name twice in a tag, the five predefined entity
// references and character references to XML characters, text and values in valid UTF-8 of XML
// characters (no control character but tab, line feed and carriage return; no U+FFFE, U+FFFF,
// surrogates or overlong forms), no "]]>" in text and nothing but whitespace around the root.
// Comments, CDATA, DOCTYPE, processing instructions, a byte-order mark, names beyond ASCII and
// tags longer than 64 KB are outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace form26as {

// Where the scan stands in a part. Plain data: start one value-initialised for each part and
// use only the functions below on it.
struct XmlScan {
  std::string carry;                // an unfinished tag, reference or character from the last piece
  std::string open_names;           // the names of the open elements, end to end
  std::vector<std::uint32_t> open;  // where each open element's name starts in open_names
  std::uint64_t consumed = 0;       // bytes scanned to the end of a complete token
  std::uint8_t place = 0;           // before the root, inside it or after it
  const char* why_not = nullptr;    // set once the scan no longer vouches: what it met
};

// Takes the next size bytes of the part (any split of the part, down to a byte at a time).
// Memory stays bounded: at most one unfinished tag (64 KB) is kept between pieces. Does nothing
// once the scan has stopped vouching. Throws std::bad_alloc when memory runs out.
void scan_xml(XmlScan& scan, const char* data, std::size_t size);

// The part has ended: whether the scan vouches that everything fed is a well-formed document.
// When it does not, scan.why_not says in a few words what it met first (for a part cut short,
// "the document ends early"); that is not proof that the part is malformed.
bool vouch_xml(XmlScan& scan);

// A sheet's rows may be scanned apart from their part, as they are written: a scan started here
// stands as a part's scan stands just after "<worksheet ...>...<sheetData>", between tokens with
// those two elements open. Feed it the rows with scan_xml.
XmlScan start_rows_scan();

// Whether a scan stands where start_rows_scan starts: still vouching, nothing unfinished, the
// same two elements open. Rows fed to a scan from start_rows_scan that ends there are vouched
// for as a sheet's rows, and a part's scan that stands there just after its "<sheetData>" may
// take such rows as scanned: its verdict on the whole part is the one it would give on reading
// them, since it would stand at the same place after them.
bool at_rows_place(const XmlScan& scan);

}  // namespace form26as
