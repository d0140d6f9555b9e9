// The operator-level read against the device: every page of every generated statement, as
// drawn and as re-saved by every other producer, must give the very same drawing (each glyph's
// character, box and size, each ruling) both ways, and the fast read must have stood for the
// pages it is meant to carry, so the comparison is not one of the device with itself. Small
// hand-written pages show each fall back and the cases the fast read repeats exactly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/pdf_bytes.h"
#include "../support/scratch_folder.h"
#include "pdf/document.h"
#include "pdf/mupdf_layer.h"
#include "statement_gen/lettered_presets.h"
#include "statement_gen/presets.h"
#include "statement_gen/producers.h"
#include "statement_gen/statement_gen.h"

using namespace form26as;
using namespace form26as::pdf;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

struct Scratch : form26as::testing::ScratchFolder {
  Scratch() : ScratchFolder("fast_reading_test") {}
};

const Scratch& scratch() {
  static Scratch s;
  return s;
}

std::string describe(const Glyph& g) {
  std::ostringstream os;
  os.precision(17);
  os << "U+" << std::hex << static_cast<unsigned>(g.ch) << std::dec << " [" << g.box.left << ","
     << g.box.top << "," << g.box.right << "," << g.box.bottom << "] size " << g.size;
  return os.str();
}

std::string describe(const Ruling& r) {
  std::ostringstream os;
  os.precision(17);
  os << (r.horizontal ? "H " : "V ") << r.pos << " " << r.from << ".." << r.to;
  return os.str();
}

// The first difference between two drawings, or "" when they are the same to the last bit.
std::string difference(const PageDrawing& device, const PageDrawing& fast) {
  const auto n = std::min(device.glyphs.size(), fast.glyphs.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Glyph &a = device.glyphs[i], &b = fast.glyphs[i];
    if (a.ch != b.ch || !(a.box == b.box) || a.size != b.size)
      return "glyph " + std::to_string(i) + ": " + describe(a) + " vs " + describe(b);
  }
  if (device.glyphs.size() != fast.glyphs.size())
    return std::to_string(device.glyphs.size()) + " glyphs vs " +
           std::to_string(fast.glyphs.size());
  if (device.rulings != fast.rulings) {
    const auto m = std::min(device.rulings.size(), fast.rulings.size());
    for (std::size_t i = 0; i < m; ++i)
      if (!(device.rulings[i] == fast.rulings[i]))
        return "ruling " + std::to_string(i) + ": " + describe(device.rulings[i]) + " vs " +
               describe(fast.rulings[i]);
    return std::to_string(device.rulings.size()) + " rulings vs " +
           std::to_string(fast.rulings.size());
  }
  return "";
}

// A page's drawing, or the failure that stopped it ("Type: message").
struct Outcome {
  PageDrawing drawing;
  std::string failure;
};

Outcome draw(Session& session, int index, Reading reading) {
  Outcome o;
  try {
    o.drawing = draw_page(session, index, reading);
  } catch (const DamagedPdf& e) {
    o.failure = "DamagedPdf: " + std::string(e.what());
  }
  return o;
}

// Draws every page of the PDF with `reference` and with the fast read (our own interpreter
// first) and expects the same drawings, or the same failures; gives the counts of both sessions.
std::pair<ReadingCounts, ReadingCounts> compare(const std::string& pdf, Reading reference) {
  SessionPtr one = open_session(pdf, nullptr);
  SessionPtr fast = open_session(pdf, nullptr);
  const int pages = session_page_count(*one);
  EXPECT_EQ(session_page_count(*fast), pages);
  for (int i = 0; i < pages; ++i) {
    const Outcome a = draw(*one, i, reference);
    const Outcome b = draw(*fast, i, Reading::fast_first);
    EXPECT_EQ(a.failure, b.failure) << pdf << " page " << i + 1;
    EXPECT_EQ(difference(a.drawing, b.drawing), "") << pdf << " page " << i + 1;
  }
  return {reading_counts(*one), reading_counts(*fast)};
}

// Draws every page of the PDF three ways (the device, the fast read with MuPDF's interpreter,
// the fast read with our own) and expects the same drawings, or the same failures; gives how the
// fast reads with our own interpreter went. Each comparison has sessions of its own: the device
// keeps or drops a text object repeated at the same place depending on whether MuPDF happens to
// reuse the freed text's memory, which what ran before in the process decides.
ReadingCounts expect_same_drawings(const std::string& pdf) {
  const ReadingCounts fast = compare(pdf, Reading::device_only).second;
  const ReadingCounts interpreted = compare(pdf, Reading::interpreted_first).first;
  // Our interpreter hands a page to MuPDF's, never to the device on its own.
  EXPECT_EQ(fast.fast, interpreted.fast) << pdf;
  EXPECT_EQ(interpreted.lexed, 0) << pdf;
  return fast;
}

std::string write_file(const std::string& name, const std::string& bytes) {
  const std::string path = (scratch().path / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A one-page PDF drawing `content`, with resources for every case below: fonts F1 (Helvetica),
// T3 (Type 3) and F2 (TrueType without ToUnicode), a form Fm, graphics states Half (alpha 0.5),
// Clear (alpha 0) and Mask (a soft mask), a tiling pattern P, an optional content group Off
// that is switched off, and, with `annotated`, an annotation with an appearance. With `more`,
// the page's contents are an array of two streams, `content` then `more`.
std::string one_page(const std::string& name, const std::string& content, bool annotated = false,
                     const std::string& more = "") {
  const auto stream = [](const std::string& dict, const std::string& data) {
    return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
  };
  return write_file(
      name,
      form26as::testing::pdf_file({
          "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [9 0 R] /D << /OFF [9 0 R] >> "
          ">> >>",
          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " +
              std::string(more.empty() ? "4 0 R" : "[4 0 R 13 0 R]") +
              "/Resources << /Font << /F1 5 0 R /T3 6 0 R >> /XObject << /Fm 7 0 R >> "
              "/ExtGState << /Half << /ca 0.5 /CA 0.5 >> /Clear << /ca 0 /CA 0 >> "
              "/Mask << /SMask << /S /Luminosity /G 7 0 R >> >> >> "
              "/Pattern << /P 8 0 R >> /Properties << /Off 9 0 R >> >>" +
              std::string(annotated ? " /Annots [10 0 R]" : "") + " >>",
          stream("", content),
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
          "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 "
          "0.001 0 0] /CharProcs << /a 11 0 R >> /Encoding << /Differences [97 /a] >> "
          "/FirstChar 97 /LastChar 97 /Widths [1000] >>",
          stream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /Font << /F1 "
                 "5 0 R >> >>",
                 "0 0 100 1 re f BT /F1 10 Tf 5 5 Td (form) Tj ET"),
          stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 "
                 "/YStep 10 /Resources << >>",
                 "0 0 5 5 re f"),
          "<< /Type /OCG /Name (off) >>",
          "<< /Type /Annot /Subtype /Square /Rect [300 300 400 400] /AP << /N 12 0 R >> >>",
          stream("", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
          stream("/Type /XObject /Subtype /Form /BBox [0 0 100 100]", "0 0 100 100 re S"),
          stream("", more),
      }));
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(FastReading, HandWrittenPagesDrawTheSameAndFallBackWhereTheyMust) {
  struct Case {
    const char* name;
    std::string content;
    bool fast;  // whether the operator-level read should stand for the page
    bool annotated = false;
  };
  const std::string text = "BT /F1 10 Tf 50 700 Td (Hello, world) Tj ET ";
  const Case cases[] = {
      {"render_modes",
       "BT /F1 10 Tf 0 Tr 50 700 Td (a0) Tj 1 Tr (b1) Tj 2 Tr (c2) Tj 3 Tr (d3) Tj 4 Tr (e4) Tj "
       "5 Tr (f5) Tj 6 Tr (g6) Tj 7 Tr (h7) Tj 9 Tr (i9) Tj -1 Tr (j) Tj 0 Tr (k0) Tj ET",
       true},
      {"text_state",
       "BT /F1 9 Tf 12 TL 2 Tc 3 Tw 80 Tz 1.5 Ts 40 800 Td [(Wo) -250 (rd) 120 (s  x)] TJ T* "
       "(next line) Tj (third) ' 4 0.5 (fourth) \" 1 0.2 0.3 1 100 500 Tm (set) Tj 0 -20 TD "
       "(down) Tj T* (again) Tj ET",
       true},
      {"paths",
       "0.5 w 10 10 m 300 10 l S 10 20 m 10 300 l 300 300 l h S 0 0 1 rg 20 400 200 0.5 re f "
       "1 0 0 RG 20 420 200 30 re B 1 g 20 460 200 30 re f 0 1 1 0 k 20 500 200 1 re b* "
       "20 520 m 100 560 150 560 200 520 c S 20 540 200 20 re W n 2 0 0 2 10 10 cm "
       "0 0 50 50 re s",
       true},
      {"alpha_and_colour_spaces",
       "q /Half gs 10 10 100 100 re f /Clear gs 10 200 100 1 re f 10 300 100 1 re S Q "
       "/DeviceRGB cs 1 1 1 sc 10 400 100 100 re f /DeviceGray CS 0.2 SC 10 600 100 100 re S",
       true},
      {"matrices_and_states",
       "q 1 0 0 1 20 30 cm BT /F1 8 Tf 10 10 Td (moved) Tj ET q 0 1 -1 0 300 300 cm "
       "BT /F1 8 Tf 0 0 Td (turned) Tj ET 0 0 100 0.3 re f Q BT /F1 8 Tf (back) Tj "
       "2 0 0 2 0 0 cm (inside) Tj ET Q Q Q 10 10 50 50 re S",
       true},
      {"hidden_content",
       "/OC /Off BDC " + text +
           "BT /F1 10 Tf 3 Tr 50 650 Td (invisible) Tj ET 10 10 100 1 re f "
           "EMC BT /F1 10 Tf 50 600 Td (shown) Tj /OC /Off BDC (hidden at the end) Tj EMC ET",
       true},
      {"images_and_inline_images",
       text + "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q", true},
      {"text_before_any_text_object", "/F1 10 Tf 5 5 Td (before) Tj 0 0 m 9 9 l S " + text, true},
      {"repeated_text_object", text + text, false},
      {"form", text + "q 1 0 0 1 100 100 cm /Fm Do Q", false},
      {"pattern", "/Pattern cs /P scn 10 10 100 100 re f " + text, false},
      {"soft_mask", "/Mask gs " + text, false},
      {"type3_font", "BT /T3 10 Tf 50 700 Td (aaa) Tj ET", false},
      {"text_without_font", "BT 50 700 Td (lost) Tj ET", false},
      {"annotation", text, false, true},
      {"states_nested_thousands_deep", repeat("q ", 5000) + text + repeat("Q ", 5000), false},
  };
  for (const Case& c : cases) {
    const std::string pdf = one_page(std::string(c.name) + ".pdf", c.content, c.annotated);
    const ReadingCounts counts = expect_same_drawings(pdf);
    EXPECT_EQ(counts.fast, c.fast ? 1 : 0) << c.name;
    EXPECT_EQ(counts.fallen_back, c.fast ? 0 : 1) << c.name;
  }
}

// Content-stream syntax at its corners, through our own interpreter (or, where it says so, left
// to MuPDF's): every page must draw as MuPDF's interpreter and the device draw it, or fail as
// they fail.
TEST(FastReading, SyntaxCornersReadAsMuPdfReadsThem) {
  struct Case {
    const char* name;
    std::string content;
    bool lexed;  // whether our own interpreter settles the page
    bool fast = true;
    std::string more = "";  // a second content stream
  };
  const std::string text = "BT /F1 10 Tf 50 700 Td (Hello) Tj ET ";
  const Case cases[] = {
      {"numbers",
       "BT /F1 10 Tf --50 +700 Td (a) Tj .5 -.5 Td (b) Tj 5. 0 Td (c) Tj 0.000-5684342 -10 Td "
       "(d) Tj 3.1415926535 -7.25 Td (e) Tj 1234567.891 0 Td (f) Tj ET 10.5 20.25 100.125 -0 re "
       "f 0 0 m 0.1 841.89 l S 12.345678901 30 m 300 30.0000001 l S",
       true},
      {"comments_and_white_space",
       "q%comment\r1 0 0 1 5 5 cm%another\nBT\0/F1\t10\fTf 50 700 Td(x)Tj ET Q"s, true},
      {"literal_strings",
       "BT /F1 10 Tf 50 700 Td (a\\(b\\)c (nested (twice)) \\101\\102\\7\\0101 \\\nline"
       "\\\r\nbreak) Tj (\\q\\t\\n) Tj ()Tj ET",
       true},
      {"hex_strings", "BT /F1 10 Tf 50 700 Td <48 65\n6c 6C\t6f> Tj <414> Tj <> Tj ET", true},
      {"name_escapes", "BT /F#31 10 Tf 50 700 Td (escaped) Tj ET /Ha#6cf gs 0 0 9 9 re f", true},
      {"text_arrays_and_quotes",
       "BT /F1 10 Tf 12 TL 50 700 Td [(A) -120 (B) 50.5 <43> () -0 (D)] TJ (q) ' 2 1 (dq) \" "
       "[] TJ [ ] TJ ET /F1 10 Tf [(outside) -300 (text)] TJ",
       true},
      {"marked_content",
       "/Span << /MCID 0 /Alt (x) /K [1 2 /N [3]] /D << /E true /F null >> >> BDC " + text +
           "EMC /P BMC EMC /X MP /X << /a 1 >> DP /OC /Off BDC " + text + "EMC",
       true},
      {"missing_and_extra_operands",
       "1 2 3 4 5 6 7 8 10 20 m 300 20 l S 50 re f BT /F1 Tf 50 700 Td (no size) Tj /F1 10 Tf "
       "(sized) Tj ET 0.5 g 1 2 rg 10 10 100 100 re f",
       true},
      {"unbalanced_states", "Q Q q 2 0 0 2 0 0 cm 0 0 10 10 re S q " + text, true},
      {"dash_arrays", "[3 2] 0 d 10 10 m 200 10 l S [] 0 d 10 20 m 200 20 l S", true},
      {"ends_at_endstream", text + "endstream 0 0 100 100 re f", true},
      {"contents_array", "BT /F1 10 Tf 50 700 Td (sp", true, true, "lit) Tj 12 0 Td (x) Tj ET"},
      {"number_across_streams", "0 0 m 10", true, true, "0 20 l S " + text},
      // Left to MuPDF's interpreter, which reads them the same way it always has.
      {"inline_image", text + "q 100 0 0 100 50 50 cm BI /W 2 /H 2 /CS /G /BPC 8 ID abcd EI Q",
       false},
      {"compatibility_section", "BX /F1 10 Tf unknown EX " + text, false},
      {"long_string", "BT /F1 10 Tf 50 700 Td (" + std::string(300, 'x') + ") Tj ET", false},
      {"keyword_in_text_array", "BT /F1 10 Tf 50 700 Td [(a) 5 Tw (b)] TJ ET", false, false},
      {"operand_stack_overflow", repeat("1 ", 40) + "m " + text, false, false},
      {"malformed_dictionary", "/Span << /MCID 1 2 /X >> BDC " + text + "EMC", false},
  };
  for (const Case& c : cases) {
    const std::string pdf = one_page(std::string(c.name) + ".pdf", c.content, false, c.more);
    const ReadingCounts counts = expect_same_drawings(pdf);
    EXPECT_EQ(counts.fast, c.fast ? 1 : 0) << c.name;
    EXPECT_EQ(counts.lexed, c.lexed ? 1 : 0) << c.name;
  }
}

TEST(FastReading, BrokenPagesFailTheSameBothWays) {
  // MuPDF reads past both faults quietly (an empty page); both paths must fail the page.
  const std::string content = "BT /F1 12 Tf 50 780 Td (Hello) Tj ET";
  const std::string garbage = "x\x9c this is not deflated data";
  for (const bool broken_stream : {true, false}) {
    const std::string pdf = write_file(
        broken_stream ? "bad_stream.pdf" : "not_a_page.pdf",
        form26as::testing::pdf_file({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 6 0 R 3 0 R] /Count 3 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
            "/Resources << /Font << /F1 5 0 R >> >> >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                "\nendstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            broken_stream
                ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R >>"
                : "(not a page)",
            "<< /Length " + std::to_string(garbage.size()) + " /Filter /FlateDecode >>\nstream\n" +
                garbage + "\nendstream",
        }));
    expect_same_drawings(pdf);
  }
}

struct Preset {
  const char* name;
  gen::Statement (*make)();
};

gen::Statement four_pages() {
  return gen::large_statement(4);
}

const Preset PRESETS[] = {
    {"basic", gen::basic_statement},         {"large", four_pages},
    {"reconcile", gen::reconcile_statement}, {"lettered_2023", gen::lettered_2023},
    {"lettered_2016", gen::lettered_2016},   {"lettered_2021_short", gen::lettered_2021_short}};

TEST(FastReading, EveryPresetDrawsTheSameBothWaysWithEveryRuleStyle) {
  for (const Preset& p : PRESETS) {
    for (const auto rules : {gen::RuleStyle::stroked, gen::RuleStyle::filled}) {
      gen::DrawOptions options;
      options.rules = rules;
      const std::string pdf = (scratch().path / (std::string(p.name) + ".pdf")).string();
      gen::draw_statement(p.make(), pdf, options);
      const ReadingCounts counts = expect_same_drawings(pdf);
      // The generator's own pages are what the fast read is for: none may fall back, and our
      // own interpreter must read every one.
      EXPECT_EQ(counts.fallen_back, 0) << p.name;
      EXPECT_GT(counts.fast, 0) << p.name;
      EXPECT_EQ(counts.lexed, counts.fast) << p.name;
    }
  }
}

TEST(FastReading, EveryProducerDrawsTheSameBothWays) {
  const gen::Statement statement = gen::reconcile_statement();
  const std::string drawn = (scratch().path / "producers.pdf").string();
  gen::draw_statement(statement, drawn);
  for (const gen::Producer& producer : gen::producers()) {
    if (!producer.program.empty() && !gen::program_available(producer.program)) {
      ADD_FAILURE() << producer.program << " is not installed (scripts/install-deps.sh)";
      continue;
    }
    const std::string pdf = (scratch().path / ("producer." + producer.name + ".pdf")).string();
    gen::produce(producer, statement, drawn, pdf);
    const ReadingCounts counts = expect_same_drawings(pdf);
    std::cout << producer.name << ": " << counts.fast << " pages read fast (" << counts.lexed
              << " by our own interpreter), " << counts.fallen_back << " through the device\n";
  }
}

}  // namespace
