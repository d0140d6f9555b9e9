/*
 * Turns a statement into one HTML page, written to the output stream as it goes. write_html_view
 * opens the file, writes the style sheet and hands the sections to a Writer, which prints headings
 * with line and tables with open_table followed by row. open_table must come before the rows of
 * its table, because it resets the column widths and the row-span counters that row and lines
 * read. Part grids arrive from part_grid_rows through a callback, one row at a time. A failed open
 * or write ends in an OutputError, a part without a layout in a ShapeError.
 */
#include "statement_gen/html_view.h"

#include <cstdio>
#include <fstream>
#include <numeric>

#include "statement_gen/draw_statement.h"
#include "statement_gen/lettered_layouts.h"
#include "statement_gen/part_grid.h"

namespace form26as::gen {

namespace {

constexpr double CONTENT_WIDTH = A4.width - MARGIN_LEFT - MARGIN_RIGHT;
constexpr double CELL_PAD_X = 2.5;  // as the drawing pads its cells

// Cells have white-space: nowrap so that the breaks put in by Writer::lines are the only ones. The
// 2.5pt side padding has to stay equal to CELL_PAD_X, or the measured lines would no longer match
// the room in the cell. The dark and light classes stand for DARK_BLUE and LIGHT_BLUE in row,
// which writes no inline background when one of them applies.
constexpr const char* STYLE = R"(<style>
@page { size: 595.28pt 841.89pt; margin: 25pt 20pt 20pt 10pt; }
* { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
body { margin: 0; font-family: "Liberation Sans", Arial, sans-serif; font-size: 7pt; color: #000; }
p { margin: 0 0 2pt 0; line-height: 1.2; }
.updated { text-align: right; }
.title { text-align: center; font-size: 12pt; font-weight: bold; margin: 30pt 0 8pt 0; }
.heading { font-weight: bold; color: #035b87; margin-top: 9pt; break-after: avoid; }
.inr { text-align: right; font-size: 6pt; }
table { border-collapse: collapse; table-layout: fixed; margin: 3pt 0 2pt 0; }
td { border: 1px solid #000; padding: 1.5pt 2.5pt; text-align: center; vertical-align: middle;
     white-space: nowrap; line-height: 1.2; }
tr { break-inside: avoid; }
td.amount { text-align: right; }
td.left { text-align: left; }
td.dark { background: #035b87; color: #fff; }
td.light { background: #c5d9f1; }
sup { font-size: 4.5pt; }
</style>
)";

// Works byte by byte; multi-byte UTF-8 sequences pass through unchanged, since none of their bytes
// equals one of these ASCII characters.
std::string escaped(const std::string& s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\n':
        out += "<br>";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

// Picks right alignment for cells that set none: the third character from the end must be a point
// and the others digits, points, minus signs or brackets. "0.00" is the shortest text that passes;
// "-", "2021-22" and "1,000.00" fail and are centred. The length test also keeps s.size() - 3 from
// wrapping below zero.
bool looks_like_amount(const std::string& s) {
  if (s.size() < 4 || s[s.size() - 3] != '.') return false;
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '(' || ch == ')'))
      return false;
  return true;
}

std::string colour_css(Colour c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(c.r * 255 + 0.5),
                static_cast<int>(c.g * 255 + 0.5), static_cast<int>(c.b * 255 + 0.5));
  return buf;
}

// The cells' text is broken into lines where the generator's own drawing breaks it (measured
// with the same font), and the browser is told not to break it again: both PDFs then carry the
// same lines.
struct Writer {
  std::ofstream& os;
  // Serves only to measure and wrap text; nothing drawn on it reaches the page.
  Canvas measure{""};
  std::vector<double> widths;  // the current table's column widths, in points
  std::vector<int> covered;    // per column: rows still covered by a row span from above

  explicit Writer(std::ofstream& out) : os(out) {}

  void line(const std::string& text, const char* cls = nullptr) {
    os << "<p" << (cls ? std::string(" class=\"") + cls + "\"" : "") << ">" << escaped(text)
       << "</p>\n";
  }

  // Scales the relative widths to the table's width: CONTENT_WIDTH for full-width tables and for
  // those that would be wider, otherwise their own sum in points. Widths 100 and 200 in a narrow
  // table stay 100pt and 200pt and print as 33.3333% and 66.6667%. Their sum must be positive, as
  // each width is divided by it.
  void open_table(const std::vector<double>& relative, bool full_width = true) {
    const double sum = std::accumulate(relative.begin(), relative.end(), 0.0);
    const double total = full_width || sum > CONTENT_WIDTH ? CONTENT_WIDTH : sum;
    widths.clear();
    for (double w : relative) widths.push_back(w * total / sum);
    // A new table starts with no column covered, whatever spans the previous one ended with.
    covered.assign(widths.size(), 0);
    // Full-width tables in percentages, as a web page lays them out.
    if (full_width)
      os << "<table style=\"width:100%\"><colgroup>";
    else
      os << "<table style=\"width:" << total << "pt\"><colgroup>";
    for (double w : widths) os << "<col style=\"width:" << 100.0 * w / total << "%\">";
    os << "</colgroup>\n";
  }

  // The cell's text in the lines the drawing gives it.
  std::string lines(const GridCell& c, std::size_t column, double font_size) {
    double w = 0;
    // A spanning cell has the combined width of its columns; the bound stops a span that reaches
    // past the last one.
    for (int k = 0; k < c.col_span && column + static_cast<std::size_t>(k) < widths.size(); ++k)
      w += widths[column + static_cast<std::size_t>(k)];
    std::string out;
    // Padding comes off both sides, and size and weight go into the measuring because they change
    // where a line is full.
    for (const std::string& l :
         measure.wrap(c.text, w - 2 * CELL_PAD_X, TextStyle{font_size, c.bold, c.colour})) {
      if (!out.empty()) out += "<br>";
      out += escaped(l);
    }
    return out;
  }

  // Tracks the column each cell lands in, since HTML cells do not name theirs. A cell of row span
  // 2 in column 0 sets covered[0] to 2; it drops to 1 at the end of the row, makes the next row's
  // first cell start at column 1, and is 0 after that. Rows must therefore arrive in table order.
  void row(const GridRow& r, double font_size = 7) {
    std::size_t column = 0;
    const auto skip_covered = [&] {
      while (column < covered.size() && covered[column] > 0) ++column;
    };
    os << "<tr"
       << (r.min_height > 0 ? " style=\"height:" + std::to_string(r.min_height) + "pt\"" : "")
       << ">";
    for (const GridCell& c : r.cells) {
      std::string cls;
      std::string style;
      if (c.fill) {
        // Colours are compared in printed form, so two that round to the same bytes count as
        // equal.
        if (colour_css(*c.fill) == colour_css(DARK_BLUE))
          cls = "dark";
        else if (colour_css(*c.fill) == colour_css(LIGHT_BLUE))
          cls = "light";
        else
          style += "background:" + colour_css(*c.fill) + ";";
      }
      const std::string text_colour = cls == "dark" ? colour_css(WHITE) : colour_css(BLACK);
      // An inline colour is needed only where it differs from what the style sheet gives: white on
      // dark cells, black elsewhere.
      if (colour_css(c.colour) != text_colour) style += "color:" + colour_css(c.colour) + ";";
      if (c.bold) style += "font-weight:bold;";
      const Align align = c.align                     ? *c.align
                          : looks_like_amount(c.text) ? Align::right
                                                      : Align::centre;
      if (align == Align::right) cls += cls.empty() ? "amount" : " amount";
      if (align == Align::left) cls += cls.empty() ? "left" : " left";
      os << "<td";
      if (c.col_span > 1) os << " colspan=\"" << c.col_span << "\"";
      if (c.row_span > 1) os << " rowspan=\"" << c.row_span << "\"";
      if (!cls.empty()) os << " class=\"" << cls << "\"";
      if (!style.empty()) os << " style=\"" << style << "\"";
      // Has to run before lines, which needs the cell's real column to add up its width.
      skip_covered();
      os << ">" << lines(c, column, font_size);
      for (int k = 0; k < c.col_span && column < covered.size(); ++k)
        covered[column++] = c.row_span;
      if (!c.mark.empty()) os << " <sup>" << escaped(c.mark) << "</sup>";
      os << "</td>";
    }
    os << "</tr>\n";
    // Cells without a row span were entered as 1 and reach 0 here, which frees their columns for
    // the next row.
    for (int& rows : covered)
      if (rows > 0) --rows;
  }

  // The first row becomes the header, white on dark blue; the later ones keep the GridCell
  // defaults.
  void table(const std::vector<double>& widths, const std::vector<std::vector<std::string>>& rows) {
    open_table(widths);
    bool head = true;
    for (const auto& r : rows) {
      GridRow gr;
      for (const std::string& v : r) {
        GridCell c;
        c.text = v;
        if (head) {
          c.fill = DARK_BLUE;
          c.colour = WHITE;
        }
        gr.cells.push_back(std::move(c));
      }
      head = false;
      row(gr);
    }
    os << "</table>\n";
  }

  void first_page(const Statement& s) {
    line(s.data_updated, "updated");
    // Without a page header only the date line stands above the sections.
    if (!s.page_header) return;
    line("Annual Tax Statement", "title");
    auto label = [](const char* text) {
      GridCell c;
      c.text = text;
      c.fill = DARK_BLUE;
      c.colour = WHITE;
      c.bold = true;
      return c;
    };
    auto value = [](const std::string& text, int span = 1) {
      GridCell c;
      c.text = text;
      c.col_span = span;
      c.align = Align::centre;
      return c;
    };
    // Eight columns hold four pairs of label and value; the name and address rows fill them with
    // one label and a value spanning seven.
    open_table({128, 58, 92, 66, 62, 42, 74, 43});
    row({{label("Permanent Account Number (PAN)"), value(s.pan), label("Current Status of PAN"),
          value(s.status), label("Financial Year"), value(s.financial_year),
          label("Assessment Year"), value(s.assessment_year)}});
    row({{label("Name of Assessee"), value(s.name, 7)}});
    row({{label("Address of Assessee"), value(s.address, 7)}});
    os << "</table>\n";
    line(
        "\xE2\x80\xA2  Above data / Status of PAN is as per the PAN records. To correct any of "
        "these details, please "
        "file a request for correction with the PAN service provider; if the status of PAN looks "
        "wrong, contact "
        "your Assessing Officer.");
    line("(All amount values are in INR)", "inr");
  }

  void part(const PartSection& p) {
    const PartLayout* layout = any_layout(p.numeral, p.air_form);
    if (!layout)
      throw ShapeError("no layout for part \"" + p.numeral +
                       "\" (use a TextSection and a GridSection)");
    // A section's own heading replaces the one from the layout, as lettered_2016 does for A2, F
    // and G.
    line(p.heading ? *p.heading : layout->heading, "heading");
    if (layout->kind == PartKind::nested) line("(All amount values are in INR)", "inr");
    open_table(layout->widths);
    // Each row is written as soon as it is made, so the grid is not gathered in memory. The result
    // is kept because the line about missing transactions belongs below the closed table.
    const bool empty = part_grid_rows(p, *layout, [&](GridRow r) { row(r); });
    os << "</table>\n";
    if (empty) line("No Transactions Present");
    if (layout->kind == PartKind::nested) {
      line("*Notes:");
      line(
          "1.Defaults shown here come from processing of TDS/TCS statements; demands raised by "
          "Assessing Officers "
          "are not included.");
      line("2.Log on to TRACES as a taxpayer for the details.");
    }
  }

  void text(const TextSection& t) {
    for (const std::string& l : t.lines) {
      os << "<p style=\"font-size:" << t.style.size << "pt;color:" << colour_css(t.style.colour)
         << ";" << (t.style.bold ? "font-weight:bold;" : "") << "\">" << escaped(l) << "</p>\n";
    }
  }

  void grid(const GridSection& g) {
    open_table(g.grid.widths, false);
    for (const GridRow& r : g.grid.rows) row(r, g.grid.font_size);
    os << "</table>\n";
  }

  void back_matter() {
    line("Contact Information", "heading");
    table({218, 347}, {{"Part of Annual Tax Statement", "Contact in case of any clarification"},
                       {"I", "Deductor"},
                       {"II", "Deductor"},
                       {"III", "Deductor"},
                       {"IV", "Deductor"},
                       {"V", "Buyer"},
                       {"VI", "Collector"},
                       {"VII", "Assessing Officer / Bank"},
                       {"VIII", "NSDL / E-Filing/ Concerned Bank Branch"},
                       {"IX", "E-Filing/ Concerned Bank Branch/Seller"},
                       {"X", "Deductor"}});
    line("Legends used in Annual Tax Statement", "heading");
    table({95, 470},
          {{"Legend", "Description"}, {"F", "Final"}, {"U", "Unmatched"}, {"P", "Provisional"}});
    line("Notes for Annual Tax Statement", "heading");
    line("a. Amounts in brackets are reversals (negative entries).");
  }
};

}  // namespace

void write_html_view(const Statement& s, const std::string& path) {
  // Binary mode keeps the line ends as written on every platform.
  std::ofstream os(path, std::ios::binary);
  if (!os) throw OutputError("cannot write " + path);
  os << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Annual Tax Statement</title>\n"
     << STYLE << "</head><body>\n";
  Writer w(os);
  w.first_page(s);
  for (const Section& sec : s.sections) {
    switch (sec.kind) {
      case Section::part_kind:
        w.part(sec.part);
        break;
      case Section::text_kind:
        w.text(sec.text);
        break;
      case Section::grid_kind:
        w.grid(sec.grid);
        break;
      case Section::page_break_kind:
        os << "<div style=\"break-before:page\"></div>\n";
        break;
      case Section::back_matter_kind:
        w.back_matter();
        break;
    }
  }
  os << "</body></html>\n";
  // Stream errors stick, so this one check after the flush also catches a write that failed
  // anywhere above, for example on a full disk.
  if (!os.flush()) throw OutputError("cannot write " + path);
}

}  // namespace form26as::gen
