// An in-memory sheet: cell values and final styles, merges, sizes, panes, filter, grid lines and
// the rows its printed pages repeat.
// Styles are set attribute by attribute as the layout rules say; the sheet is written out once,
// complete, because the xlsx writer fixes a cell's style when the cell is written.
// Rows and columns are 1-based. Only cell_at throws (WorkbookError, for a row already written
// out); everything else throws nothing but std::bad_alloc. A sheet is used by one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "statement/types.h"
#include "workbook/styles.h"

namespace form26as {

// A formula (text beginning with "=") with the result it computes, stored next to it.
struct Formula {
  std::string text;
  double result = 0.0;
};

// Index into Sheet::formulas (keeps the common cell small).
struct FormulaRef {
  std::uint32_t index = 0;
};

// A cell's value: none, text, real number, whole number or formula.
using CellValue = std::variant<Absent, std::string, double, std::int64_t, FormulaRef>;

struct SheetCell {
  CellValue value;
  std::uint32_t style = 0;  // index into Sheet::styles; 0 is the empty style
  bool exists = false;      // created (by a value or a style), even without either
};

// A rectangle of cells, 1-based and inclusive.
struct Range {
  int first_row = 1;
  int first_col = 1;
  int last_row = 1;
  int last_col = 1;
};

// Rows printed again at the top of every printed page, 1-based and inclusive. Keep
// 1 <= first <= last: finish_sheet throws for a row outside the sheet.
struct RepeatRows {
  int first = 1;
  int last = 1;
};

// How a sheet prints, beyond what every sheet gets when written (see prints_landscape and
// finish_sheet): A4 paper, one page wide and as many pages tall as it takes, the orientation its
// widths call for, and the sheet's name and "Page N of M" in the footer.
struct PrintSetup {
  std::optional<RepeatRows> repeat_rows;  // none: no row repeats
};

struct Sheet {
  std::string name;
  std::vector<std::vector<SheetCell>> rows;  // rows[r - 1 - rows_written][c - 1]
  int rows_written = 0;  // rows 1..rows_written have gone to the file and left the model
  std::vector<Formula> formulas;
  std::vector<Style> styles{Style{}};        // distinct styles of this sheet; [0] is empty
  std::map<Style, std::uint32_t> style_ids;  // style -> index in styles
  std::vector<Range> merges;
  std::map<int, double> column_widths;        // column -> width in character units
  std::map<int, double> row_heights;          // row -> height in points
  std::optional<std::pair<int, int>> freeze;  // top-left cell (row, column) of the scrolling area
  std::optional<Range> filter;
  bool gridlines = false;  // shown explicitly
  PrintSetup print;
  // By column from the first: whose texts go into the workbook's shared strings when their rows
  // are written directly, rather than into each cell. For columns of few distinct texts repeated
  // down a long table (a side, a TAN, a name, a date): the sheet's XML, and the work of packing
  // and checking it, shrink by a quarter. Missing entries count as false.
  std::vector<bool> shared_text;
  // Cells whose text is a link: (row, column) -> the link's target, a URL. Written with the cell
  // and then dropped.
  std::map<std::pair<int, int>, std::string> links;
};

// A new empty sheet with the given name.
Sheet make_sheet(std::string name);

// The cell at row, col (1-based), created when missing. Fails with WorkbookError for a row
// already written out.
SheetCell& cell_at(Sheet& sheet, int row, int col);

// Makes room for n cells in a row (no cell is created).
void reserve_row(Sheet& sheet, int row, int n);

// The cell at row, col, or nullptr when it was never created or its row was written out.
const SheetCell* find_cell(const Sheet& sheet, int row, int col);

// The index of style in the sheet's style table, adding it when new.
std::uint32_t intern_style(Sheet& sheet, const Style& style);

// Writes a value into a cell (absent leaves the cell without a value); the style stays.
void set_value(Sheet& sheet, int row, int col, const Value& value);
void set_value(Sheet& sheet, int row, int col, Value&& value);
void set_value(SheetCell& cell, Value&& value);  // a cell from cell_at

// Makes the text of a cell a link to url (see Sheet::links): "file:///abs/x.xlsx", or a path
// relative to the workbook's folder with every byte outside [A-Za-z0-9-._~/] percent-encoded.
// The cell keeps its value and style; a cell without text shows no link.
void set_link(Sheet& sheet, int row, int col, std::string url);

// Writes a formula with its computed result into a cell; the style stays.
void set_formula(Sheet& sheet, int row, int col, std::string text, double result);

// Each setter replaces one attribute of a cell's style and leaves the others.
void set_font(Sheet& sheet, int row, int col, const Font& font);
void set_fill(Sheet& sheet, int row, int col, std::string_view colour);
void set_border(Sheet& sheet, int row, int col);
void set_alignment(Sheet& sheet, int row, int col, const Alignment& alignment);
void set_numfmt(Sheet& sheet, int row, int col, std::string_view code);

// Gives a cell a whole style at once (same result as setting each of its attributes in turn on a
// cell without style).
void set_style(Sheet& sheet, int row, int col, std::uint32_t style_id);

// Merges a range; its top-left cell carries the value and the style.
void merge(Sheet& sheet, const Range& range);

// Row height in points, column width in character units.
void set_row_height(Sheet& sheet, int row, double points);
void set_column_width(Sheet& sheet, int col, double width);

// Freezes the rows above and the columns left of the given cell.
void freeze_panes(Sheet& sheet, int row, int col);

// Auto-filter over a range.
void set_filter(Sheet& sheet, const Range& range);

// The left and right margins of every printed page, in inches (top and bottom keep Excel's 0.75).
inline constexpr double PRINT_SIDE_MARGIN = 0.5;

// The width of an A4 page's short side, in inches (210 mm).
inline constexpr double A4_SHORT_SIDE = 210.0 / 25.4;

// The width Excel gives a column that has none of its own, in character units.
inline constexpr double DEFAULT_COLUMN_WIDTH = 8.43;

// The pixels (at 96 dpi) of a column width in character units, as Excel draws it with its default
// font: 7 pixels a character plus 5 of padding, round(7 w) + 5; below one character round(12 w).
// A width under 0 counts as 0, one over Excel's most, 255, as 255.
int column_pixels(double width);

// Whether the sheet prints in landscape: true when its columns, from A to the last one given a
// width, take more pixels than fit across a portrait A4 page between the side margins, that is
// more than (A4_SHORT_SIDE - 2 * PRINT_SIDE_MARGIN) * 96 = 697.7 px; false otherwise, and for a
// sheet without widths. A column in between without a width of its own counts at
// DEFAULT_COLUMN_WIDTH (64 px). Cells right of the last sized column are not counted: give every
// column a sheet fills a width. Costs one step per sized column, none per row.
bool prints_landscape(const Sheet& sheet);

// Column letters: 1 -> "A", 26 -> "Z", 27 -> "AA".
std::string column_letters(int col);

// "A1"-style reference of a range, e.g. "A2:L12".
std::string range_ref(const Range& range);

}  // namespace form26as
