// The scan that vouches for the workbook's parts: what it vouches for, what it leaves to the
// parser, and the same verdict however the part is split into pieces.
#include "workbook/xml_scan.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace form26as {
namespace {

// Gives the reference verdict the table is checked against. Expat gets the whole document in one
// call marked final (the last argument, 1), so an empty or cut-short document is an error here and
// not a wait for more input. No handlers are set, since only the status matters.
bool expat_well_formed(const std::string& doc) {
  // A null encoding leaves expat to go by the document's own declaration, or by its UTF-8 default,
  // which the case with another encoding relies on.
  XML_Parser parser = XML_ParserCreate(nullptr);
  // The length goes along explicitly, so a NUL byte inside a document is parsed as content and
  // does not end it. XML_Parse takes an int, which the table's largest documents, about 70 KB, fit
  // easily.
  const bool ok = XML_Parse(parser, doc.data(), static_cast<int>(doc.size()), 1) == XML_STATUS_OK;
  // The status is already in ok, so the parser can go before the return.
  XML_ParserFree(parser);
  return ok;
}

// The verdict on doc fed in pieces of the given sizes, in turn and over again; none: whole.
bool vouched(const std::string& doc, const std::vector<std::size_t>& sizes = {}) {
  // One scan object carries the state from piece to piece, and a new one for each call keeps one
  // split from affecting the next.
  XmlScan scan;
  std::size_t at = 0;
  // The loop ends when the document is used up, not the sizes. For an empty document scan_xml is
  // never called, and the verdict is that of an untouched scan. Sizes that are all zero would
  // never advance, so a list needs at least one positive size.
  for (std::size_t i = 0; at < doc.size(); ++i) {
    // The sizes repeat by the modulo, and the minimum trims the last piece to what is left: 10
    // bytes with sizes {3, 5} go in as 3, 5 and then 2.
    const std::size_t n =
        sizes.empty() ? doc.size() : std::min(sizes[i % sizes.size()], doc.size() - at);
    scan_xml(scan, doc.data() + at, n);
    at += n;
  }
  // Asked only after the last piece, because a document cut short inside a tag or with an element
  // still open can be told from a complete one only at its end.
  return vouch_xml(scan);
}

const std::string DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// vouched: in the subset; malformed: not well-formed XML; outside: well-formed, but outside the
// subset (left to the parser).
enum Kind { vouched_for, malformed, outside };

// One row of the table. Its kind sets two expectations at once: expat must accept all but
// malformed, and the scan must vouch for vouched_for alone. To the scan, malformed and outside
// look the same, both not vouched; only expat's answer tells them apart.
struct Case {
  const char* what;
  // A std::string and not a C string, so that a document can hold a NUL byte and can be built up
  // by repetition.
  std::string doc;
  Kind kind;
};

// Builds depth elements, each the only child of the one before: 2 gives <e><e></e></e>, and 0
// gives an empty string, which is no document. The limit cases count on the exact depth:
// nested(255) inside a root makes 256 levels, still vouched for, while nested(257) is one too
// many.
std::string nested(int depth) {
  std::string doc;
  for (int i = 0; i < depth; ++i) doc += "<e>";
  for (int i = 0; i < depth; ++i) doc += "</e>";
  return doc;
}

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
const std::vector<Case>& cases() {
  // A new row needs a kind that expat confirms, or the test fails on the table itself. Limits are
  // tested from both sides: values of 60000 and 70000 characters around 64 KB, names of 256 and
  // 300 bytes, depths of 256 and 257. In the literals a \x escape takes in every hex digit that
  // follows, so split the literal when the next character is a digit or a letter from a to f.
  static const std::vector<Case> all = {
      // What the workbook library writes, and the rest of the subset.
      {"a sheet as the library writes it",
       DECLARATION +
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<sheetData><row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
           "<c r=\"B1\"><f>SUM(A1:A9)&amp;\"x\"</f><v>1.5</v></c></row></sheetData>"
           "<pageMargins left=\"0.7\"/></worksheet>\n",
       vouched_for},
      {"an empty root alone", "<a/>", vouched_for},
      {"a declaration with only a version, single quotes", "<?xml version='1.0'?><a/>",
       vouched_for},
      {"spaces where tags allow them", " \r\n<a  x = '1'\ty=\"2\" ><b\n/></a\t>\n ", vouched_for},
      {"names with : _ . - and digits", "<_a:b.c-1 d:e_2='' xmlns:x=\"u\"/>", vouched_for},
      {"the five entities and character references",
       "<a v='&lt;&gt;&amp;&quot;&apos;&#9;&#x1F600;'>&#65;&#x10FFFF;&#0000065;&#xd7ff;</a>",
       vouched_for},
      {"UTF-8 of 2, 3 and 4 bytes at the edges of XML's characters",
       "<a t='\xC3\xA9\xEE\x80\x80'>\xC2\x80\xED\x9F\xBF\xEF\xBF\xBD\xF0\x90\x80\x80"
       "\xF4\x8F\xBF\xBF\x7F\t\r\n</a>",
       vouched_for},
      {"'>', quotes and ']]' in text, ']]>' and '>' in a value",
       "<a v=\"]]>'\" w='\">'>x > y \"q\" 'p' ]] ]> ]x]]</a>", vouched_for},
      // A sheet's cells, which the scan reads on a quicker path, and tags just off their shape.
      {"cells of every shape the library writes",
       "<row r=\"7\"><c r=\"A7\" s=\"3\" t=\"s\"><v>16</v></c><c r=\"G7\" s=\"3\"/>"
       "<c r=\"H7\" s=\"4\"><v>32000</v></c><c r=\"L7\" t=\"inlineStr\"><is><t>x</t></is></c>"
       "<c t=\"s\"><v>1</v></c><c r=\"XFD1048576\"/></row>",
       vouched_for},
      {"cell tags off the quick shape but well-formed",
       "<a><c r=\"A1\" t=\"s\" s=\"3\"/><c r=\"\"/><c r=\"A1\" ><v/></c><c r='A1'/>"
       "<c r=\"A-1\"/><c  r=\"A1\"/><c x=\"1\"/><c r=\"A1\" s=\"3\" t=\"s\" u=\"1\"/>"
       "<v >1</v ><b></b><v>x</v></a>",
       vouched_for},
      {"a cell tag alone as the root", "<c r=\"A1\" s=\"3\"/>", vouched_for},
      {"a cell's attribute twice", "<a><c r=\"A1\" r=\"B1\"/></a>", malformed},
      {"a cell's attributes without a space", "<a><c r=\"A1\"s=\"3\"/></a>", malformed},
      {"'<' in a cell's reference", "<a><c r=\"A<1\"/></a>", malformed},
      {"a cell tag never closed", "<a><c r=\"A1\" s=\"3\"</a>", malformed},
      {"a cell left open", "<a><c r=\"A1\"><v>1</v></a>", malformed},
      {"a one-letter end tag that does not match", "<a><v>1</c></a>", malformed},
      {"a one-letter end tag closing a longer name", "<ab>1</b>", malformed},
      {"a one-letter end tag inside a longer name", "<a><vv>1</v></vv></a>", malformed},
      {"a one-letter end tag with nothing open", "<a/></a>", malformed},
      // Up to the limits on a tag, a name and the depth.
      {"a long attribute value", "<a v='" + std::string(60000, 'x') + "'/>", vouched_for},
      {"a name of 256 bytes, elements nested 256 deep",
       "<" + std::string(256, 'n') + ">" + nested(255) + "</" + std::string(256, 'n') + ">",
       vouched_for},
      // Not well-formed: never vouched.
      {"nothing", "", malformed},
      {"only whitespace", " \n", malformed},
      {"text and no element", "text", malformed},
      {"cut short inside the root", "<a><b/>", malformed},
      {"cut short inside a tag", "<a><b x='1", malformed},
      {"cut short inside a character", "<a>\xC3", malformed},
      {"cut short inside a reference", "<a>&am", malformed},
      {"an end tag that does not match", "<a><b></a></b>", malformed},
      {"an end tag of a longer name", "<a><b></bb></a>", malformed},
      {"an end tag with nothing open", "</a>", malformed},
      {"two roots", "<a/><b/>", malformed},
      {"text after the root", "<a/>x", malformed},
      {"text before the root", "x<a/>", malformed},
      {"a name starting with a digit", "<1a/>", malformed},
      {"a name starting with '-'", "<-a/>", malformed},
      {"a space before the name", "< a/>", malformed},
      {"a value without quotes", "<a x=1/>", malformed},
      {"a value with mixed quotes", "<a x=\"1'/>", malformed},
      {"an attribute twice", "<a x='1' y='2' x='3'/>", malformed},
      {"attributes without a space between", "<a x='1'y='2'/>", malformed},
      {"an attribute without '='", "<a x '1'/>", malformed},
      {"'<' in a value", "<a x='<'/>", malformed},
      {"'/' alone in a tag", "<a / >", malformed},
      {"a lone '&'", "<a>a & b</a>", malformed},
      {"an entity of a DTD", "<a>&nbsp;</a>", malformed},
      {"a reference without ';'", "<a>&amp </a>", malformed},
      {"a reference to NUL", "<a>&#0;</a>", malformed},
      {"a reference to a control character", "<a>&#x1F;</a>", malformed},
      {"a reference to a surrogate", "<a>&#xD800;</a>", malformed},
      {"a reference to U+FFFE", "<a>&#xFFFE;</a>", malformed},
      {"a reference past U+10FFFF", "<a>&#x110000;</a>", malformed},
      {"a reference with a capital X", "<a>&#X41;</a>", malformed},
      {"a reference without digits", "<a>&#;&#x;</a>", malformed},
      {"a reference with a letter among decimal digits", "<a>&#12a;</a>", malformed},
      {"NUL in text", std::string("<a>x\0y</a>", 9), malformed},
      {"a control character in a value", "<a x='\x01'/>", malformed},
      {"a vertical tab in text", "<a>\x0B</a>", malformed},
      {"a continuation byte alone", "<a>\x80</a>", malformed},
      {"a lead byte and no continuation", "<a>\xC3x</a>", malformed},
      {"an overlong two-byte form", "<a>\xC0\x80</a>", malformed},
      {"an overlong three-byte form", "<a>\xE0\x80\x80</a>", malformed},
      {"an overlong four-byte form", "<a>\xF0\x80\x80\x80</a>", malformed},
      {"a surrogate in UTF-8", "<a>\xED\xA0\x80</a>", malformed},
      {"U+FFFE in UTF-8", "<a>\xEF\xBF\xBE</a>", malformed},
      {"U+FFFF in UTF-8", "<a>\xEF\xBF\xBF</a>", malformed},
      {"past U+10FFFF in UTF-8", "<a>\xF4\x90\x80\x80</a>", malformed},
      {"a byte never in UTF-8", "<a>\xFF</a>", malformed},
      {"']]>' in text", "<a>x]]>y</a>", malformed},
      {"']]]>' in text", "<a>]]]></a>", malformed},
      {"a declaration not at the start", " <?xml version=\"1.0\"?><a/>", malformed},
      {"a second declaration", "<?xml version=\"1.0\"?><?xml version=\"1.0\"?><a/>", malformed},
      {"another encoding", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xC3\xA9</a>",
       malformed},
      {"a declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>", malformed},
      {"a declaration in the wrong order",
       "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", malformed},
      {"a declaration never closed", "<?xml version=\"1.0\"", malformed},
      // Well-formed but outside the subset: left to the parser.
      {"version 1.1", "<?xml version=\"1.1\"?><a/>", outside},
      {"a comment", "<a><!-- c --></a>", outside},
      {"a CDATA section", "<a><![CDATA[x]]></a>", outside},
      {"a DOCTYPE", "<!DOCTYPE a><a/>", outside},
      {"a processing instruction", "<a><?pi x?></a>", outside},
      {"a byte-order mark", "\xEF\xBB\xBF<a/>", outside},
      {"a name beyond ASCII", "<\xC3\xA9/>", outside},
      {"a tag longer than 64 KB", "<a v='" + std::string(70000, 'x') + "'/>", outside},
      {"a name longer than 256 bytes", "<" + std::string(300, 'n') + "/>", outside},
      {"elements nested 257 deep", nested(257), outside},
  };
  return all;
}

TEST(XmlScan, VouchesForItsSubsetAloneAndTheSameWayHoweverThePartIsSplit) {
  // The empty list means the whole document at once. Pieces of 1 put a cut at every position,
  // inside names, references and multi-byte characters; {3, 5} cuts at 3, 8, 11, 16 and so on; {7,
  // 1, 64} mixes a single byte with longer runs.
  const std::vector<std::vector<std::size_t>> splits = {{}, {1}, {2}, {3, 5}, {7, 1, 64}};
  for (const Case& c : cases()) {
    // Adds the case's description to a failure in this round of the loop. The EXPECT macros do not
    // stop the test, so one run reports every row that is wrong.
    SCOPED_TRACE(c.what);
    // The table itself: expat agrees on which documents are well-formed.
    EXPECT_EQ(expat_well_formed(c.doc), c.kind != malformed);
    // Each split is held to the same expected verdict, which is how independence from the
    // splitting is checked without comparing the splits with each other.
    for (const auto& sizes : splits) {
      // A failure names the split by its first size: 3 stands for {3, 5}, and the document's full
      // size for the unsplit run.
      EXPECT_EQ(vouched(c.doc, sizes), c.kind == vouched_for)
          << "pieces of " << (sizes.empty() ? c.doc.size() : sizes[0]);
    }
  }
}

}  // namespace
}  // namespace form26as
