/*
 * Lays a statement out down A4 pages with a single vertical cursor and, in the same pass, works
 * out what a reader of the finished PDF should find. Free text passes through one line routine
 * that watches for headings and so decides which part later tables belong to; closing a grid files
 * its rows under that part and moves the cursor below it. Headings must therefore be drawn before
 * their grid is closed. The page 1 date and the totals are filled in after all sections are drawn.
 * Measuring runs the same code on a canvas with an empty path.
 */
#include "statement_gen/draw_statement.h"

#include <algorithm>
#include <numeric>

#include "statement_gen/back_matter_text.h"
#include "statement_gen/lettered_layouts.h"
#include "statement_gen/part_grid.h"
#include "statement_gen/part_layouts.h"

namespace form26as::gen {

namespace {

constexpr double HEADING_GAP = 3;      // between a heading and its grid
constexpr double SECTION_GAP = 9;      // after a part
// Measured from the heading's own top, so the room covers the heading as well as what follows it.
constexpr double KEEP_WITH_NEXT = 48;  // a heading needs this much room for its first rows

const TextStyle BODY{7, false, BLACK};
const TextStyle HEADING{7, true, DARK_BLUE};

std::vector<double> scaled(const std::vector<double>& widths, double total) {
  const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
  std::vector<double> out;
  for (double w : widths) out.push_back(w * total / sum);
  return out;
}

// Holds references to the caller's objects, which must outlive it. It must stay where it was
// constructed, because the flow callback captures this.
struct Drawer {
  const Statement& s;
  Canvas& c;
  const DrawOptions& o;
  DrawResult& out;
  // Top of the next thing to draw, in points on the current page. Drawing a single line leaves it
  // alone; callers advance it.
  double y = MARGIN_TOP;
  // The part a reader is gathering into, taken from heading text as drawn; empty before the first
  // heading and after the contact heading.
  std::optional<std::string> current;
  // Decided by the first heading line: only headings of that layout start parts afterwards.
  enum class Family { undecided, numbered, lettered } family = Family::undecided;
  // Header details come only from page 1's tables above its first PART heading: an empty part's
  // header row ("Assessment Year", "Mode") below it must not overwrite them.
  bool heading_on_first_page = false;
  bool stopped = false;
  PageFlow flow;
  double content_w = 0;

  Drawer(const Statement& st, Canvas& cv, const DrawOptions& op, DrawResult& res)
      : s(st), c(cv), o(op), out(res) {
    content_w = A4.width - MARGIN_LEFT - MARGIN_RIGHT;
    flow.bottom = A4.height - MARGIN_BOTTOM;
    // Runs while a grid is being placed: the new page resets y to CONTINUATION_TOP, and that value
    // tells the grid where to resume.
    flow.next_page = [this] {
      new_page();
      return y;
    };
  }

  double right() const { return MARGIN_LEFT + content_w; }

  // The watermark is painted first so that content lies over it. The running texts go straight to
  // the canvas instead of through line(), so they are neither recorded as placements nor able to
  // change the current part in the middle of a grid.
  void start_page(bool running) {
    c.begin_page(A4);
    if (o.watermark) c.image(A4.width / 2 - 170, A4.height / 2 - 170, 340, 340, 2);
    if (running) {
      const TextStyle rs{7, false, BLACK};
      c.text("Assessee PAN: " + s.pan, MARGIN_LEFT, RUNNING_LINE_TOP, rs, Align::left);
      c.text("Assessee Name: " + s.name, A4.width / 2, RUNNING_LINE_TOP, rs, Align::centre);
      c.text("Assessment Year: " + s.assessment_year, right(), RUNNING_LINE_TOP, rs, Align::right);
      y = CONTINUATION_TOP;
    } else {
      y = MARGIN_TOP;
    }
  }
  void new_page() { start_page(true); }
  // Content ending exactly at the bottom limit stays. With the limit at 821.89, y = 790 and h = 48
  // reach 838, so a new page starts and y becomes 30. At most one page is started, even if h is
  // taller than a page.
  void ensure(double h) {
    if (y + h > flow.bottom) new_page();
  }

  // A free text line at y: recorded, and steering the reader's state like a heading or stop.
  TextBox line(const std::string& text, double x, const TextStyle& st, Align align = Align::left) {
    const TextBox box = c.text(text, x, y, st, align);
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    // heading_numeral finds "PART" anywhere in a text, so the check at the start keeps a sentence
    // that merely mentions a part from counting as a heading. heading_letter makes its own check
    // at the start.
    const std::optional<std::string> numeral =
        t.substr(0, 4) == "PART" ? heading_numeral(t) : std::nullopt;
    const std::optional<std::string> letter = heading_letter(t);
    // A numeral wins when both match: "PART A, see PART I" yields letter A and numeral I, and
    // makes the statement numbered. The choice is made once and kept.
    if (family == Family::undecided && (numeral || letter))
      family = numeral ? Family::numbered : Family::lettered;
    // Once the family is lettered, numbered headings are ignored, and the other way round.
    const std::optional<std::string>& part = family == Family::lettered ? letter : numeral;
    // Any other line leaves the current part as it is, so notes between a heading and its table do
    // not detach the table.
    if (part) {
      current = *part;
      stopped = false;
      if (box.page == 0) heading_on_first_page = true;
    } else if (t.substr(0, 19) == "Contact Information") {
      current.reset();
      stopped = true;
    }
    // Only the recording depends on collect; the heading state above is tracked either way.
    if (o.collect)
      out.placements.push_back(
          {Placement::line, box.page, box.top, box.bottom, text, std::nullopt});
    return box;
  }

  // Wrapped lines down the page.
  void lines(const std::string& text, const TextStyle& st, Align align = Align::left,
             bool advance = true) {
    const double start = y;
    const double lh = c.line_height(st.size);
    for (const std::string& l : c.wrap(text, content_w, st)) {
      // Checked for each wrapped line, so a long paragraph can continue on the next page. Each
      // wrapped line is also tested for a heading by itself.
      ensure(lh);
      const double x = align == Align::left    ? MARGIN_LEFT
                       : align == Align::right ? right()
                                               : A4.width / 2;
      line(l, x, st, align);
      y += lh;
    }
    if (!advance) y = start;
  }

  // Opens a grid at y in the flow; rows go to the reader's current part when it gathers.
  GridWriter open_grid(const std::vector<double>& widths) {
    // The grid starts at the present y, so gaps must be added before opening it. The writer keeps
    // a pointer to flow, which lives as long as this object.
    return GridWriter(c, scaled(widths, content_w), MARGIN_LEFT, y, &flow, o.collect);
  }
  void close_grid(GridWriter& w) {
    const GridBox box = w.finish();
    // Read after finish(), which may have started pages; that cannot change the part, as running
    // texts bypass line().
    const bool gathered = current && !stopped;
    if (o.collect) {
      for (const GridPiece& p : box.pieces)
        out.placements.push_back(
            {Placement::table, p.page, p.top, p.bottom, "", gathered ? current : std::nullopt});
      if (gathered) {
        // Appends, so several tables under the same numeral form one list in drawing order.
        auto& rows = out.expected.part_rows[*current];
        rows.insert(rows.end(), box.read.begin(), box.read.end());
      }
      for (std::size_t i = 0; i < box.rows.size() && i < box.read.size() && !heading_on_first_page;
           ++i) {
        // Rows run in page order, so the first one off page 1 ends the search.
        if (box.rows[i].page != 0) break;
        header_details(box.read[i]);
      }
    }
    // The last piece is on the current page, so its bottom is the right place to go on from; a
    // grid without pieces leaves y unchanged.
    y = box.pieces.empty() ? y : box.pieces.back().bottom;
  }

  // A label must equal the whole cell text, and its value is the next position in the row.
  // {"Financial Year", "X"} stores X; a label in the last position stores an absent value. A later
  // match overwrites an earlier one.
  void header_details(const ReadRow& row) {
    static const std::pair<const char*, const char*> labels[] = {
        {"Permanent Account Number (PAN)", "PAN"},
        {"Financial Year", "Financial Year"},
        {"Assessment Year", "Assessment Year"},
        {"Name of Assessee", "Name of Assessee"},
        {"Address of Assessee", "Address"}};
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!row[i]) continue;
      for (const auto& [label, key] : labels)
        if (*row[i] == label)
          out.expected.meta[key] = i + 1 < row.size() ? row[i + 1] : std::nullopt;
    }
  }

  void first_page() {
    start_page(false);
    // The download date, top right; a '\n' in it puts the rest on the next line.
    std::size_t from = 0;
    // "A\nB" draws A, then B one line height (8.4 pt) lower; text without '\n' draws once. Going
    // through line() records the pieces, which run() needs to find the date.
    while (true) {
      const std::size_t nl = s.data_updated.find('\n', from);
      line(s.data_updated.substr(from, nl == std::string::npos ? std::string::npos : nl - from),
           right(), BODY, Align::right);
      y += c.line_height(7);
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
    if (!s.page_header) return;
    c.image(MARGIN_LEFT + 4, 38, 38, 38, 1);
    c.image(A4.width - MARGIN_RIGHT - 26, 40, 16, 36, 0);
    title_block();
    auto label = [](const char* text, int span = 1) {
      GridCell cell;
      cell.text = text;
      cell.col_span = span;
      cell.fill = DARK_BLUE;
      cell.colour = WHITE;
      cell.bold = true;
      return cell;
    };
    // The alignment is set explicitly because the default would push a value that reads as an
    // amount to the right.
    auto value = [](const std::string& text, int span = 1) {
      GridCell cell;
      cell.text = text;
      cell.col_span = span;
      cell.align = Align::centre;
      return cell;
    };
    // Eight columns: four label and value pairs in the first row, then a label and a value
    // spanning seven. No flow is passed, so this grid has no page to continue on.
    GridWriter w(c, scaled({128, 58, 92, 66, 62, 42, 74, 43}, content_w), MARGIN_LEFT, y, nullptr,
                 o.collect);
    w.add({{label("Permanent Account Number (PAN)"), value(s.pan), label("Current Status of PAN"),
            value(s.status), label("Financial Year"), value(s.financial_year),
            label("Assessment Year"), value(s.assessment_year)}});
    w.add({{label("Name of Assessee"), value(s.name, 7)}});
    w.add({{label("Address of Assessee"), value(s.address, 7)}});
    // No part is open yet, so these rows supply the header details and are not gathered as part
    // rows.
    close_grid(w);
    y += 12;
    lines(
        "\xE2\x80\xA2  Above data / Status of PAN is as per the PAN records. To correct any of "
        "these details, please "
        "file a request for correction with the PAN service provider; if the status of PAN looks "
        "wrong, contact "
        "your Assessing Officer.",
        BODY);
    y += 4;
    lines("(All amount values are in INR)", TextStyle{6, false, BLACK}, Align::right);
    y += 8;
  }

  // "Annual Tax Statement" alone; or "Form 26AS", its sub-title and the bullet under it.
  void title_block() {
    // Title positions are fixed on the page and replace whatever y the date lines left.
    if (s.title == Title::annual_tax_statement) {
      y = 78;
      line("Annual Tax Statement", A4.width / 2, TextStyle{12, true, BLACK}, Align::centre);
      y = 98;
      return;
    }
    y = 44;
    line("Form 26AS", A4.width / 2, TextStyle{12, true, BLACK}, Align::centre);
    y = 62;
    line("Annual Tax Statement under Section 203AA of the Income Tax Act, 1961", A4.width / 2,
         TextStyle{9, true, BLACK}, Align::centre);
    y = 80;
    lines(
        "\xE2\x80\xA2  See Section 203AA and second provision to Section 206C (5) of the Income "
        "Tax Act, 1961 and "
        "Rule 31AB of Income Tax Rules, 1962",
        BODY, Align::centre);
    y += 6;
  }

  void heading(const std::string& text) {
    // Must come before the heading is drawn; afterwards the heading would stay behind while its
    // grid moved to the next page.
    ensure(KEEP_WITH_NEXT);
    lines(text, HEADING);
    y += HEADING_GAP;
  }

  void no_transactions() {
    y += 2;
    lines("No Transactions Present", BODY);
  }

  void part(const PartSection& p) {
    const PartLayout* layout = any_layout(p.numeral, p.air_form);
    if (!layout)
      throw ShapeError("no layout for part \"" + p.numeral +
                       "\" (use a TextSection and a GridSection)");
    // The rows are filed under the numeral read from this drawn text, not under p.numeral, so a
    // custom heading can move them to another part or leave them in the previous one.
    heading(p.heading ? *p.heading : layout->heading);
    if (layout->kind == PartKind::nested) {
      lines("(All amount values are in INR)", TextStyle{6, false, BLACK}, Align::right);
      y += 1;
    }
    // Widths from content_widths() act as proportions only, since open_grid() scales them to the
    // full content width.
    GridWriter w =
        open_grid(layout->sized_by_content ? content_widths(*layout, p.rows) : layout->widths);
    // Rows are handed to the writer one at a time as they are produced, so a long part need not be
    // held as a complete grid.
    const bool empty = part_grid_rows(p, *layout, [&](GridRow row) { w.add(std::move(row)); });
    close_grid(w);
    if (empty) no_transactions();
    if (!layout->note.empty()) {
      y += 2;
      lines(layout->note, BODY);
    }
    if (layout->kind == PartKind::nested) {
      y += 2;
      lines("*Notes:", BODY);
      lines(
          "1.Defaults shown here come from processing of TDS/TCS statements; demands raised by "
          "Assessing Officers "
          "are not included.",
          BODY);
      lines("2.Log on to TRACES as a taxpayer for the details.", BODY);
    }
    y += SECTION_GAP;
  }

  // Each column as wide as its widest value or its widest header word, plus padding.
  std::vector<double> content_widths(const PartLayout& layout, const std::vector<Row>& rows) {
    constexpr double PADDING = 8;
    std::vector<double> widths;
    // Needs at least one header row; its cells fix the number of columns.
    for (const HeaderCell& h : layout.party_header.front()) {
      double widest = h.mark.empty() ? 0 : c.text_width(h.mark, BODY);
      std::size_t from = 0;
      // Headers may wrap at spaces, so only the longest word counts: "PAN of Deductor" is measured
      // as "PAN", "of" and "Deductor". The <= lets an empty header run once and still get a width.
      while (from <= h.text.size()) {
        const std::size_t space = std::min(h.text.find(' ', from), h.text.size());
        widest = std::max(widest, c.text_width(h.text.substr(from, space - from), BODY));
        from = space + 1;
      }
      widths.push_back(widest + PADDING);
    }
    // Values are measured whole, unlike headers; those beyond the last header column are ignored.
    for (const Row& r : rows)
      for (std::size_t i = 0; i < r.size() && i < widths.size(); ++i)
        widths[i] = std::max(widths[i], c.text_width(r[i], BODY) + PADDING);
    return widths;
  }

  void text(const TextSection& t) {
    // Without advance, every line of the section starts at the same y and following content starts
    // there too.
    for (const std::string& l : t.lines) lines(l, t.style, Align::left, t.advance);
    if (t.advance) y += 2;
  }

  void grid(const GridSection& g) {
    std::vector<double> widths = g.grid.widths;
    const double sum = std::accumulate(widths.begin(), widths.end(), 0.0);
    // Only shrinks: 600 pt of columns are reduced to 565.28, while a narrower grid keeps its
    // widths, unlike those from open_grid().
    if (sum > content_w) widths = scaled(widths, content_w);
    ensure(24);
    GridWriter w(c, widths, MARGIN_LEFT, y, &flow, o.collect, g.grid.font_size);
    for (const GridRow& r : g.grid.rows) w.add(r);
    close_grid(w);
    y += SECTION_GAP;
  }

  void table(const std::vector<double>& widths, const std::vector<std::vector<std::string>>& rows) {
    GridWriter w = open_grid(widths);
    // The first row gets the header colours; later rows keep the default black without a fill.
    bool head = true;
    for (const auto& r : rows) {
      GridRow row;
      for (const std::string& v : r) {
        GridCell cell;
        cell.text = v;
        if (head) {
          cell.fill = DARK_BLUE;
          cell.colour = WHITE;
        }
        row.cells.push_back(std::move(cell));
      }
      head = false;
      w.add(std::move(row));
    }
    close_grid(w);
    y += 4;
  }

  void back_matter() {
    const BackMatterText t = back_matter_text(s);
    ensure(KEEP_WITH_NEXT);
    // This exact wording closes the current part in line(), which keeps the contact table out of
    // the last part's rows.
    lines("Contact Information", HEADING);
    y += HEADING_GAP;
    table({218, 347}, t.contact);
    y += 6;
    ensure(KEEP_WITH_NEXT);
    lines("Legends used in " + t.document, HEADING);
    y += 4;
    lines("*Status Of Booking", TextStyle{7, true, BLACK});
    y += 2;
    table({95, 157, 313}, t.booking);
    lines("**Remarks", TextStyle{7, true, BLACK});
    y += 2;
    table({95, 470}, t.remarks);
    for (const std::string& f : t.footnotes) lines(f, BODY);
    y += 6;
    lines("Notes for " + t.document, HEADING);
    y += 3;
    for (const std::string& n : t.notes) lines(n, BODY);
    y += 4;
    for (const ReferenceTable& r : t.references) {
      ensure(KEEP_WITH_NEXT);
      lines(r.title, TextStyle{7, true, BLACK});
      y += 2;
      table(r.widths, r.rows);
    }
    lines("Glossary", TextStyle{7, true, BLACK});
    y += 2;
    table({140, 425}, t.glossary);
  }

  void run() {
    first_page();
    for (const Section& sec : s.sections) {
      switch (sec.kind) {
        case Section::part_kind:
          part(sec.part);
          break;
        case Section::text_kind:
          text(sec.text);
          break;
        case Section::grid_kind:
          grid(sec.grid);
          break;
        case Section::page_break_kind:
          new_page();
          break;
        case Section::back_matter_kind:
          back_matter();
          break;
      }
    }
    // The date as the reader searches page 1's text: lines from the top, joined by '\n'.
    std::vector<const Placement*> first;
    for (const Placement& pl : out.placements)
      if (pl.kind == Placement::line && pl.page == 0) first.push_back(&pl);
    // Sections may draw lines out of vertical order, so they are sorted by top; lines at equal
    // height keep their drawing order.
    std::stable_sort(first.begin(), first.end(),
                     [](const Placement* a, const Placement* b) { return a->top < b->top; });
    std::string page_text;
    // date_after_label() skips line breaks after its label, so a date on the line below the label
    // is still found. With collect off there are no placements, and the key stays missing.
    for (const Placement* pl : first) page_text += pl->text + "\n";
    if (auto d = date_after_label(page_text)) out.expected.meta["Data updated till"] = *d;
    // A statement without any heading stays undecided and is reported as numbered.
    out.expected.layout = family == Family::lettered ? "lettered" : "numbered";
    out.expected.pages = c.page_count();
  }
};

}  // namespace

DrawResult draw_statement(const Statement& statement, const std::string& path,
                          const DrawOptions& options) {
  CanvasOptions co;
  co.rules = options.rules;
  Canvas canvas(path, co);
  DrawResult result;
  Drawer d(statement, canvas, options, result);
  d.run();
  canvas.finish();
  return result;
}

Expected expected_rows(const Statement& statement) {
  // collect keeps its default of true, without which no rows would be returned. Leaving out the
  // watermark changes no positions, as images never move y.
  DrawOptions o;
  o.watermark = false;
  return draw_statement(statement, "", o).expected;
}

}  // namespace form26as::gen
