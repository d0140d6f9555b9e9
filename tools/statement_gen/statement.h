// The statement model: what a generated statement holds, in the order it is drawn.
//
//   std::vector<Section> empty_parts()   all ten parts empty, then the back matter
//   (lettered statements, Parts A to H: lettered_presets.h)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "statement_gen/canvas.h"

namespace form26as::gen {

// Cell values of one table row, one per cell as the row is laid out (a spanning cell once).
using Row = std::vector<std::string>;

// A party (deductor, collector, deductee, buyer, seller) and its transactions. In Part X the
// "party" is a financial-year row and its transactions are the per-TAN rows under it.
struct Party {
  Row cells{};
  std::vector<Row> txns{};
};

// One statement part drawn as the portal draws it, under its heading line, as one ruled grid.
// Row lengths follow the part's layout (part_layouts.h); shorter rows are padded with "".
struct PartSection {
  std::string numeral{};  // "I" .. "X", or "A" .. "H" with "A1", "A2": picks the layout
  std::optional<std::string> heading{};  // the printed heading; default: the portal's heading
  std::vector<Party> parties{};          // block parts I-VI, VIII, IX and the years of Part X
  std::vector<Row> rows{};               // Part VII: the flat table's rows
  Row gross{};                           // amounts of the Gross Total row (IV, V, VIII, IX, A2, F)
  bool air_form = false;                 // Part E: the older AIR form instead of the SFT form
  // Parties made on the fly while drawing (for very long statements): make_party(i) for
  // i in [0, generated_parties), drawn after `parties`.
  int generated_parties = 0;
  std::function<Party(int index)> make_party{};
};

// Free text lines, drawn one under another (wrapped to the page width). A part heading of the
// statement's layout (headings.h) or "Contact Information" steers a reader as a heading or stop.
struct TextSection {
  std::vector<std::string> lines{};
  TextStyle style{7, true, DARK_BLUE};
  bool advance = true;  // false: the next section starts at this text's top (equal tops)
};

// A custom ruled grid at the left margin, flowing over pages like a part's grid.
struct GridSection {
  Grid grid{};  // widths summing to more than the page's content width are scaled down
};

// Starts a new page before the next section.
struct PageBreak {};

// "Contact Information", its two-column table, the legends tables, notes and glossary.
struct BackMatter {};

// One section of the statement, made implicitly from any of the kinds above
// (statement.sections.push_back(part) / push_back(TextSection{{"PART-B"}}) /
// push_back(BackMatter{})). A plain struct rather than a std::variant: GCC 12 warns falsely on
// moving that variant.
struct Section {
  enum Kind {
    part_kind,
    text_kind,
    grid_kind,
    page_break_kind,
    back_matter_kind
  } kind = back_matter_kind;
  PartSection part;
  TextSection text;
  GridSection grid;

  Section(PartSection p) : kind(part_kind), part(std::move(p)) {}
  Section(TextSection t) : kind(text_kind), text(std::move(t)) {}
  Section(GridSection g) : kind(grid_kind), grid(std::move(g)) {}
  Section(PageBreak) : kind(page_break_kind) {}
  Section(BackMatter) : kind(back_matter_kind) {}
};

// Which parts the back matter's contact table lists: I to X, or A to H.
enum class Layout { numbered, lettered };

// Page 1's title block: "Annual Tax Statement" alone, or "Form 26AS" with the sub-title and the
// bullet naming Section 203AA (older statements). The back matter names the document the same way.
enum class Title { annual_tax_statement, form_26as };

struct Statement {
  std::string data_updated = "Data updated till 6-Jul-2025";  // raw; '\n' draws a second line
  std::string pan = "ABCPK1234D";
  std::string status = "Active";
  std::string financial_year = "2024-25";
  std::string assessment_year = "2025-26";
  std::string name = "ANIL KUMAR VERMA";
  std::string address =
      "HOUSE 4, LAKE VIEW ROAD\nBHOPAL, MADHYA PRADESH, 462001";  // '\n': line break
  std::vector<Section> sections{};
  bool page_header = true;  // page 1's title, header table and notes; false: a page with no tables
  Layout layout = Layout::numbered;
  Title title = Title::annual_tax_statement;
};

// All ten parts as the portal draws an empty statement (every part empty), then the back matter.
std::vector<Section> empty_parts();

}  // namespace form26as::gen
