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
#include <vector>

#include "pdf/mupdf_layer.h"
#include "statement_gen/lettered_presets.h"
#include "statement_gen/presets.h"
#include "statement_gen/producers.h"
#include "statement_gen/statement_gen.h"

using namespace form26as;
using namespace form26as::pdf;
namespace fs = std::filesystem;

namespace {

struct Scratch {
  fs::path dir;
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "fast_reading_test.XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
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

// Draws every page of the PDF both ways and expects the same drawings; gives how the fast
// reads went.
ReadingCounts expect_same_drawings(const std::string& pdf) {
  SessionPtr device = open_session(pdf, nullptr);
  SessionPtr fast = open_session(pdf, nullptr);
  const int pages = session_page_count(*device);
  for (int i = 0; i < pages; ++i) {
    const PageDrawing a = draw_page(*device, i, Reading::device_only);
    const PageDrawing b = draw_page(*fast, i, Reading::fast_first);
    EXPECT_EQ(difference(a, b), "") << pdf << " page " << i + 1;
  }
  return reading_counts(*fast);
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
      const std::string pdf = (scratch().dir / (std::string(p.name) + ".pdf")).string();
      gen::draw_statement(p.make(), pdf, options);
      const ReadingCounts counts = expect_same_drawings(pdf);
      // The generator's own pages are what the fast read is for: none may fall back.
      EXPECT_EQ(counts.fallen_back, 0) << p.name;
      EXPECT_GT(counts.fast, 0) << p.name;
    }
  }
}

TEST(FastReading, EveryProducerDrawsTheSameBothWays) {
  const gen::Statement statement = gen::reconcile_statement();
  const std::string drawn = (scratch().dir / "producers.pdf").string();
  gen::draw_statement(statement, drawn);
  for (const gen::Producer& producer : gen::producers()) {
    if (!producer.program.empty() && !gen::program_available(producer.program)) {
      ADD_FAILURE() << producer.program << " is not installed (scripts/install-deps.sh)";
      continue;
    }
    const std::string pdf = (scratch().dir / ("producer." + producer.name + ".pdf")).string();
    gen::produce(producer, statement, drawn, pdf);
    const ReadingCounts counts = expect_same_drawings(pdf);
    std::cout << producer.name << ": " << counts.fast << " pages read fast, " << counts.fallen_back
              << " through the device\n";
  }
}

}  // namespace
