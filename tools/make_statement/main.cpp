// make-statement: writes a generated statement PDF (and, on request, what a reader must find in
// it).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "statement_gen/draw_statement.h"
#include "statement_gen/html_view.h"
#include "statement_gen/lettered_presets.h"
#include "statement_gen/pdf_tools.h"
#include "statement_gen/presets.h"
#include "statement_gen/producers.h"

using namespace form26as::gen;

namespace {

// Printed as it stands by --help. The defaults and names given here are repeated by hand from
// main, so a change to an option, preset or default there has to be made here too. The raw literal
// ends at the first closing parenthesis directly followed by a double quote, so the text must not
// contain that pair.
constexpr const char* HELP = R"(Usage: make-statement [options] -o OUT.pdf

Draws a Form 26AS-shaped statement PDF with made-up data.

Options:
  --preset NAME      basic (default): Part I with 2 deductors, Part VI over a page break,
                                      Part X nested, other parts empty, back matter (3 pages)
                     large:           --pages pages, Part I filled with deductors
                     reconcile:       figures for the by-section, by-quarter and booking-status
                                      views (FY 2024-25): Part I with 5 deductors (two sharing a
                                      name), sections 192, 194A, 194C, 194H, 194J, dates in every
                                      quarter, on quarter ends and one before the year, statuses
                                      F, U, P, O, a reversal -500.00, over a page break; Part IV
                                      (194IA, a U), Part VI (206CL, 206CQ, a U), Part VIII (one
                                      deductee, no credit), Part X as basic, back matter (4 pages)
                     empty:           every part empty, back matter
                     no-tables:       one page of text lines, no tables
                     lettered-2023:   an older statement (AY 2022-23, "Annual Tax Statement"):
                                      Parts A to H all holding rows, a reversal -1250.00,
                                      booking statuses U, P, M, O, Z beside F
                     lettered-2016:   AY 2016-17, "Form 26AS" title: Parts A to G, Part E in
                                      its AIR form, Part A over several pages
                     lettered-2021-short: AY 2021-22, "Form 26AS" title: one deductor in Part A,
                                      every other part empty, C, D, E and H on page 1
  --pages N          page count for --preset large (default 2000)
  --rules STYLE      stroked (0.1 pt lines, default) or filled (thin filled rectangles)
  --wrong-total PART print the first party of PART (I, VI, A, B, ...) with a deposited total 100.00
                     above the sum of its transactions, as a statement that does not add up
  --no-watermark     leave out the faint picture behind every page
  --rotate PAGES     rotate the given pages (qpdf range, e.g. 1 or 1-z) by 90 degrees
  --password PW      encrypt the output (AES-256) with user password PW
  --producer NAME    write the statement through another program: cairo (default, as drawn),
                     chromium (the HTML view printed to PDF), qpdf, mutool, ghostscript or
                     pdftocairo (the drawn PDF re-saved)
  --html FILE        also write the statement's HTML view (as chromium prints it)
  --expected FILE    also write the rows and header details a reader must find, as JSON
                     ("layout": "numbered" or "lettered", "pages", "meta", "part_rows")
  -o, --output OUT   the PDF to write
  -h, --help         this text
)";

void json_string(std::ostream& os, const std::string& s) {
  os << '"';
  // Unsigned matters: where char is signed, the bytes of a non-ASCII character would be negative,
  // fall under the 0x20 test below and be written as escapes.
  for (unsigned char ch : s) {
    if (ch == '"' || ch == '\\')
      os << '\\' << ch;
    else if (ch < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", ch);
      os << buf;
    } else
      os << ch;
  }
  os << '"';
}

// Keeps a cell without a value (null) apart from a cell that holds an empty string (""), so
// whoever reads the JSON can tell the two.
void json_cell(std::ostream& os, const ReadCell& c) {
  if (c)
    json_string(os, *c);
  else
    os << "null";
}

// Writes one JSON object in which meta maps names to cells and part_rows maps each part to an
// array of rows, each row an array of cells.
void write_expected(const std::string& path, const Expected& e) {
  std::ofstream os(path);
  if (!os) throw OutputError("cannot write " + path);
  os << "{\n \"layout\": ";
  json_string(os, e.layout);
  os << ",\n \"pages\": " << e.pages << ",\n \"meta\": {";
  // The comma is written before each entry but the first, so none trails after the last, which
  // JSON forbids.
  bool first = true;
  for (const auto& [k, v] : e.meta) {
    os << (first ? "\n  " : ",\n  ");
    json_string(os, k);
    os << ": ";
    json_cell(os, v);
    first = false;
  }
  os << "\n },\n \"part_rows\": {";
  // Set again because the loop over meta has cleared it; otherwise the first part would start with
  // a comma.
  first = true;
  for (const auto& [part, rows] : e.part_rows) {
    os << (first ? "\n  " : ",\n  ");
    json_string(os, part);
    os << ": [";
    for (std::size_t r = 0; r < rows.size(); ++r) {
      os << (r ? ",\n   [" : "\n   [");
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        if (c) os << ", ";
        json_cell(os, rows[r][c]);
      }
      os << "]";
    }
    os << "\n  ]";
    first = false;
  }
  os << "\n }\n}\n";
  if (!os) throw OutputError("cannot write " + path);
}

Statement no_tables() {
  Statement s;
  s.page_header = false;
  // The second line contains the words of a part heading within plain text, so a reader that looks
  // only for "PART-" would find a part where there is none.
  s.sections.push_back(
      TextSection{{"A page of text without any table.", "PART-B is not a part heading."},
                  TextStyle{7, false, BLACK}});
  return s;
}

// Raises the printed deposited total (the party row's last cell) of the part's first party by 100.
void misprint_total(Statement& s, const std::string& numeral) {
  for (Section& section : s.sections) {
    // The order of the tests counts: the kind is checked before the part is looked at, and an
    // empty party list is passed over because front() below needs an element.
    if (section.kind != Section::part_kind || section.part.numeral != numeral ||
        section.part.parties.empty())
      continue;
    // A reference into the statement, so the assignment below changes what is drawn later. The
    // party must have at least one cell.
    std::string& total = section.part.parties.front().cells.back();
    char buf[64];
    // A total of "1500.00" becomes "1600.00". Text that does not start with a number makes stod
    // throw, which main reports as an error.
    std::snprintf(buf, sizeof buf, "%.2f", std::stod(total) + 100.0);
    total = buf;
    // Stops at the first match, so a single total is off and the transactions stay as they were.
    return;
  }
  throw std::invalid_argument("--wrong-total: no party in part " + numeral);
}

}  // namespace

// Reads and checks the options, builds the statement, draws it, then passes the PDF through the
// optional steps in a fixed order: producer, rotation, encryption. A standard exception from any
// step ends in the one handler at the bottom, with a message and exit status 1.
int main(int argc, char** argv) {
  std::string preset = "basic", out, rules = "stroked", rotate, password, expected, wrong_total,
              producer = "cairo", html;
  int pages = 2000;
  bool watermark = true;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      // Takes the next argument and moves the loop's own index past it, which is why it captures
      // by reference. Whatever comes next counts as the value, even if it looks like an option:
      // "--preset --pages" asks for a preset named "--pages".
      auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
        return argv[++i];
      };
      if (a == "-h" || a == "--help") {
        std::cout << HELP;
        return 0;
      } else if (a == "--preset")
        preset = value();
      else if (a == "--pages")
        pages = std::stoi(value());
      else if (a == "--rules")
        rules = value();
      else if (a == "--no-watermark")
        watermark = false;
      else if (a == "--rotate")
        rotate = value();
      else if (a == "--password")
        password = value();
      else if (a == "--expected")
        expected = value();
      else if (a == "--producer")
        producer = value();
      else if (a == "--html")
        html = value();
      else if (a == "--wrong-total")
        wrong_total = value();
      else if (a == "-o" || a == "--output")
        out = value();
      else
        throw std::invalid_argument("unknown option " + a);
    }
    // These checks come before anything is drawn, so a bad option leaves no output behind.
    if (out.empty()) throw std::invalid_argument("no output file (-o OUT.pdf)");
    if (rules != "stroked" && rules != "filled")
      throw std::invalid_argument("--rules is stroked or filled");
    if (pages < 1) throw std::invalid_argument("--pages must be at least 1");
    const Producer* via = nullptr;
    for (const Producer& p : producers())
      if (p.name == producer) via = &p;
    if (via == nullptr) throw std::invalid_argument("unknown producer " + producer);

    // Started after the option checks, so the time reported covers building, drawing and all later
    // steps. The steady clock is not moved by changes to the system time.
    const auto t0 = std::chrono::steady_clock::now();
    Statement s;
    if (preset == "basic")
      s = basic_statement();
    else if (preset == "large")
      s = large_statement(pages);
    else if (preset == "reconcile")
      s = reconcile_statement();
    else if (preset == "empty")
      s.sections = empty_parts();
    else if (preset == "no-tables")
      s = no_tables();
    else if (preset == "lettered-2023")
      s = lettered_2023();
    else if (preset == "lettered-2016")
      s = lettered_2016();
    else if (preset == "lettered-2021-short")
      s = lettered_2021_short();
    else
      throw std::invalid_argument("unknown preset " + preset);

    // Done before drawing, so that the PDF and the HTML view both come from the altered statement.
    if (!wrong_total.empty()) misprint_total(s, wrong_total);

    DrawOptions o;
    // Only the two names checked above get this far, so whatever is not filled is stroked.
    o.rules = rules == "filled" ? RuleStyle::filled : RuleStyle::stroked;
    o.watermark = watermark;
    o.collect = !expected.empty();
    const bool reproduce = via->kind != ProducerKind::cairo;
    const bool post = !rotate.empty() || !password.empty();
    // The drawing goes straight to the output only if no step follows. Otherwise it goes to a file
    // beside it: with -o a.pdf and --rotate, to a.pdf.tmp.pdf.
    const std::string drawn = post || reproduce ? out + ".tmp.pdf" : out;
    const DrawResult r = draw_statement(s, drawn, o);
    // Made from the statement and not from the PDF, so rotation, password and producer have no
    // effect on it.
    if (!html.empty()) write_html_view(s, html);
    if (reproduce) {
      // If rotation or encryption follows, the producer's result gets a name of its own and is
      // then renamed to the drawn file's, so the block below starts from the same path with or
      // without a producer.
      const std::string made = post ? out + ".made.pdf" : out;
      produce(*via, s, drawn, made);
      std::filesystem::remove(drawn);
      if (post) std::filesystem::rename(made, drawn);
    }
    if (post) {
      // Names the file that holds the latest result; each step reads it, writes the next one and
      // removes it.
      std::string cur = drawn;
      if (!rotate.empty()) {
        // Rotation comes before encryption, so it works on a file that needs no password. Alone it
        // writes the output itself; with a password, a.pdf.tmp.pdf becomes a.pdf.rot.pdf, which is
        // then encrypted into a.pdf.
        const std::string next = password.empty() ? out : out + ".rot.pdf";
        rotate_pages(cur, next, 90, rotate);
        std::filesystem::remove(cur);
        cur = next;
      }
      if (!password.empty()) {
        encrypt_pdf(cur, out, password);
        std::filesystem::remove(cur);
      }
    }
    // Comes last, from what the drawing collected, so a failure here leaves the finished PDF in
    // place.
    if (!expected.empty()) write_expected(expected, r.expected);
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::cerr << out << ": " << r.expected.pages << " pages in " << secs << " s\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "make-statement: " << e.what() << "\n";
    return 1;
  }
}
