/*
 * Keeps one sheet's cells, styles and layout in memory while its rows are filled and then written
 * out. The cell setters go through cell_at, which finds or makes a cell in the rows not yet
 * written and refuses a row already gone. A cell holds only a style's number, and changes to its
 * look pass through restyle and intern_style, so equal styles share one entry. Links, merges,
 * sizes, panes and filters are kept beside the cells and make none.
 */
#include "workbook/sheet.h"

#include <algorithm>
#include <string>
#include <utility>

#include "workbook/errors.h"

namespace form26as {

Sheet make_sheet(std::string name) {
  Sheet sheet;
  sheet.name = std::move(name);
  // Registers the default style as 0, so a cell restyled back to the defaults gets 0 again rather
  // than a new entry.
  sheet.style_ids.emplace(Style{}, 0);
  return sheet;
}

namespace {

// The index in sheet.rows of a row not yet written out; a written row cannot change any more.
std::size_t row_index(const Sheet& sheet, int row) {
  if (row <= sheet.rows_written) {
    throw WorkbookError("sheet '" + sheet.name + "': row " + std::to_string(row) +
                        " was changed after it had been written");
  }
  // sheet.rows starts at the first unwritten row: with 100 rows written, row 101 is index 0 and
  // row 100 throws.
  return static_cast<std::size_t>(row - 1 - sheet.rows_written);
}

}  // namespace

// Columns count from 1. Growing a row also makes the cells before the one asked for, and only
// exists tells those fillers from real cells. The reference may not outlive a later call that
// grows the rows.
SheetCell& cell_at(Sheet& sheet, int row, int col) {
  auto r = row_index(sheet, row);
  auto c = static_cast<std::size_t>(col - 1);
  if (sheet.rows.size() <= r) sheet.rows.resize(r + 1);
  auto& cells = sheet.rows[r];
  if (cells.size() <= c) cells.resize(c + 1);
  cells[c].exists = true;
  return cells[c];
}

void reserve_row(Sheet& sheet, int row, int n) {
  auto r = row_index(sheet, row);
  if (sheet.rows.size() <= r) sheet.rows.resize(r + 1);
  sheet.rows[r].reserve(static_cast<std::size_t>(n));
}

// Unlike cell_at, this makes nothing and does not throw for a written row: it gives null, as it
// does for a filler cell.
const SheetCell* find_cell(const Sheet& sheet, int row, int col) {
  if (row <= sheet.rows_written || col < 1) return nullptr;
  auto r = static_cast<std::size_t>(row - 1 - sheet.rows_written);
  auto c = static_cast<std::size_t>(col - 1);
  if (r >= sheet.rows.size() || c >= sheet.rows[r].size()) return nullptr;
  const SheetCell& cell = sheet.rows[r][c];
  return cell.exists ? &cell : nullptr;
}

std::uint32_t intern_style(Sheet& sheet, const Style& style) {
  // A new style's number is its index in styles, so the map and the list must grow together.
  auto [it, added] =
      sheet.style_ids.try_emplace(style, static_cast<std::uint32_t>(sheet.styles.size()));
  if (added) sheet.styles.push_back(style);
  return it->second;
}

namespace {

CellValue to_cell_value(const Value& value) {
  return std::visit([](const auto& v) -> CellValue { return v; }, value);
}

CellValue to_cell_value(Value&& value) {
  return std::visit([](auto&& v) -> CellValue { return std::move(v); }, std::move(value));
}

template <typename Change>
void restyle(Sheet& sheet, int row, int col, Change change) {
  SheetCell& cell = cell_at(sheet, row, col);
  // Works on a copy, since other cells may share the stored style.
  Style style = sheet.styles[cell.style];
  change(style);
  cell.style = intern_style(sheet, style);
}

}  // namespace

void set_value(Sheet& sheet, int row, int col, const Value& value) {
  cell_at(sheet, row, col).value = to_cell_value(value);
}

void set_value(Sheet& sheet, int row, int col, Value&& value) {
  set_value(cell_at(sheet, row, col), std::move(value));
}

void set_value(SheetCell& cell, Value&& value) {
  cell.value = to_cell_value(std::move(value));
}

void set_link(Sheet& sheet, int row, int col, std::string url) {
  sheet.links[{row, col}] = std::move(url);
}

void set_formula(Sheet& sheet, int row, int col, std::string text, double result) {
  // The cell keeps only the formula's index, so entries in formulas must not be moved or removed.
  auto index = static_cast<std::uint32_t>(sheet.formulas.size());
  sheet.formulas.push_back(Formula{std::move(text), result});
  cell_at(sheet, row, col).value = FormulaRef{index};
}

void set_font(Sheet& sheet, int row, int col, const Font& font) {
  restyle(sheet, row, col, [&](Style& s) { s.font = font; });
}

void set_fill(Sheet& sheet, int row, int col, std::string_view colour) {
  restyle(sheet, row, col, [&](Style& s) { s.fill = std::string(colour); });
}

void set_border(Sheet& sheet, int row, int col) {
  restyle(sheet, row, col, [](Style& s) { s.border = true; });
}

void set_alignment(Sheet& sheet, int row, int col, const Alignment& alignment) {
  restyle(sheet, row, col, [&](Style& s) { s.alignment = alignment; });
}

void set_numfmt(Sheet& sheet, int row, int col, std::string_view code) {
  restyle(sheet, row, col, [&](Style& s) { s.numfmt = std::string(code); });
}

void set_style(Sheet& sheet, int row, int col, std::uint32_t style_id) {
  cell_at(sheet, row, col).style = style_id;
}

void merge(Sheet& sheet, const Range& range) {
  sheet.merges.push_back(range);
}

void set_row_height(Sheet& sheet, int row, double points) {
  sheet.row_heights[row] = points;
}

void set_column_width(Sheet& sheet, int col, double width) {
  sheet.column_widths[col] = width;
}

void freeze_panes(Sheet& sheet, int row, int col) {
  sheet.freeze = std::make_pair(row, col);
}

void set_filter(Sheet& sheet, const Range& range) {
  sheet.filter = range;
}

int column_pixels(double width) {
  // Written this way round, the test also catches NaN.
  if (!(width > 0)) return 0;
  width = std::min(width, 255.0);
  if (width < 1) return static_cast<int>(width * 12 + 0.5);
  // Width 8.43 gives 59 + 5 = 64 pixels; 0.5, in the branch above, gives 6.
  return static_cast<int>(width * 7 + 0.5) + 5;
}

bool prints_landscape(const Sheet& sheet) {
  constexpr double PRINTABLE = (A4_SHORT_SIDE - 2 * PRINT_SIDE_MARGIN) * 96;
  long long pixels = 0;
  int next_col = 1;  // the first column not counted yet
  for (const auto& [col, width] : sheet.column_widths) {
    if (col < 1) continue;
    // Columns skipped between two set widths count at the default: after column 1, column 4 adds
    // two. This needs the widths in ascending column order.
    pixels += static_cast<long long>(col - next_col) * column_pixels(DEFAULT_COLUMN_WIDTH);
    pixels += column_pixels(width);
    next_col = col + 1;
  }
  return static_cast<double>(pixels) > PRINTABLE;
}

std::string column_letters(int col) {
  std::string letters;
  while (col > 0) {
    // There is no zero digit, hence col - 1: 28 gives B, then 1 gives A, making AB, while 26 stops
    // at Z.
    int rem = (col - 1) % 26;
    letters.insert(letters.begin(), static_cast<char>('A' + rem));
    col = (col - 1) / 26;
  }
  return letters;
}

std::string range_ref(const Range& range) {
  return column_letters(range.first_col) + std::to_string(range.first_row) + ":" +
         column_letters(range.last_col) + std::to_string(range.last_row);
}

}  // namespace form26as
