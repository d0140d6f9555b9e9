// Reads a saved .xlsx back (unzip + XML) into plain data for tests: cells with values, formulas,
// cached results and resolved styles, merges, panes, filters, sizes, grid lines, print settings and
// sheet order.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace form26as::xlsx {

struct Font {
  std::string name;  // "" when the font has no name
  bool bold = false;
  std::string colour;  // "RRGGBB", or "" when given by theme or not given
  double size = 0;     // 0 when not given
  bool underline = false;
};

struct Fill {
  std::string pattern;  // "none", "solid", ...
  std::string colour;   // foreground "RRGGBB", or ""
};

struct Side {
  std::string style;   // "" when the side has no line
  std::string colour;  // "RRGGBB" or ""
};

struct Border {
  Side left, right, top, bottom;
  // Whether all four sides are thin lines of the given colour.
  bool thin_all(const std::string& colour) const;
  // Whether no side has a line.
  bool none() const;
};

struct Style {
  Font font;
  Fill fill;
  Border border;
  std::string numfmt;      // format code ("General" for format 0)
  std::string horizontal;  // "" when not set
  std::string vertical;    // "" when not set
  bool wrap = false;
};

// The kind of value a cell holds, as a spreadsheet sees it.
enum class Kind { blank, number, text, boolean, error };

struct Cell {
  int row = 0;
  int col = 0;
  Kind kind = Kind::blank;  // for a formula: the kind of its cached result
  std::string text;         // text value, or the cached text result
  double number = 0;        // number value, or the cached number result
  std::string formula;      // "=SUM(A3:A4)", or "" when the cell holds no formula
  Style style;
};

// How a sheet prints: its <pageSetup>, <sheetPr><pageSetUpPr>, <headerFooter> and the workbook's
// print titles for it. Attributes not given read as the file format's defaults.
struct PageSetup {
  std::string orientation;   // "portrait", "landscape", or "" when not given
  int paper_size = 1;        // Excel's paper number: 1 Letter (the default), 9 A4
  int fit_to_width = 1;      // pages across when fitted to pages; 0: as many as it takes
  int fit_to_height = 1;     // pages down, the same way
  bool fit_to_page = false;  // <sheetPr><pageSetUpPr fitToPage>: fitted to pages, not scaled
  std::string odd_footer;    // as the user typed it, e.g. "&L&A&RPage &P of &N"; "" when none
  std::string print_titles;  // the sheet's _xlnm.Print_Titles, e.g. "'Part I'!$1:$2"; "" when none
};

struct Sheet {
  std::string name;
  std::map<std::pair<int, int>, Cell> cells;  // (row, col), 1-based
  std::vector<std::string> merges;            // "A1:H1"
  std::optional<std::string> frozen;          // top-left cell of the scrolling area, e.g. "A3"
  std::optional<std::string> autofilter;      // "A2:L12"
  std::map<int, double> widths;               // column -> width as stored
  std::map<int, double> heights;              // row -> height in points
  bool gridlines = true;
  PageSetup page;
  // (row, col) -> a link's target as stored (an external one's URL; "#" + an internal one's
  // location).
  std::map<std::pair<int, int>, std::string> links;

  // The cell at (row, col), or nullptr.
  const Cell* at(int row, int col) const;
  // The cell at an "A1"-style reference, or nullptr.
  const Cell* at(const std::string& ref) const;
  // The last row that holds a cell.
  int last_row() const;
};

struct Workbook {
  std::vector<Sheet> sheets;  // in workbook order

  std::vector<std::string> names() const;
  // The sheet with this name; throws std::out_of_range when missing.
  const Sheet& sheet(const std::string& name) const;
  bool has(const std::string& name) const;
};

// Reads the workbook at path; throws std::runtime_error when it is not a readable .xlsx.
Workbook read_xlsx(const std::string& path);

// The bytes of one part of the workbook at path, e.g. "xl/worksheets/sheet1.xml"; throws
// std::runtime_error when the file is not a zip file or has no such part.
std::string read_part(const std::string& path, const std::string& name);

// Every part of the zip at path in the zip's order, inflated (libzip checks each one's CRC-32):
// name and bytes, "unreadable" for a part that does not read back whole; none when path is not a
// zip file.
std::vector<std::pair<std::string, std::string>> read_parts(const std::string& path);

// The width a user sees (character units) for a stored column width.
double shown_width(double stored);

// Decodes the "_xHHHH_" escapes of a stored text.
std::string decode_escapes(const std::string& stored);

// (row, col) of an "A1"-style reference.
std::pair<int, int> parse_ref(const std::string& ref);

}  // namespace form26as::xlsx
