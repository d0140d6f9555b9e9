#include "workbook/direct_rows.h"

#include <algorithm>
#include <cstdio>

#include "workbook/row_xml.h"
#include "workbook/sheet.h"

namespace form26as {

namespace {

// Rows are handed to the file in pieces of about this size, so a batch costs little memory.
constexpr std::size_t FLUSH_AT = std::size_t{64} << 10;  // the file's own buffer is as large

const std::string& letters_of(DirectRows& rows, int col) {
  const auto index = static_cast<std::size_t>(col - 1);
  if (rows.letters.size() <= index) rows.letters.resize(index + 1);
  std::string& letters = rows.letters[index];
  if (letters.empty()) letters = column_letters(col);
  return letters;
}

// The reference of a cell of the row begun, and the row's columns widened to it.
std::string_view take_cell(DirectRows& rows, int col) {
  const std::string& letters = letters_of(rows, col);
  rows.ref.assign(letters).append(rows.row_digits);
  const auto c = static_cast<lxw_col_t>(col - 1);
  if (!rows.any_cell) rows.first_col = c;  // cells come left to right
  rows.last_col = c;
  rows.any_cell = true;
  return rows.ref;
}

}  // namespace

DirectRows start_direct_rows(lxw_worksheet* worksheet) {
  DirectRows rows;
  rows.worksheet = worksheet;
  return rows;
}

int fixed_style(const DirectRows& rows, int col, const lxw_format* format) {
  if (format) return format->xf_index == LXW_PROPERTY_UNSET ? -1 : format->xf_index;
  // A cell without a format takes its column's, which the library looks up as it prints.
  const lxw_worksheet* ws = rows.worksheet;
  const auto c = static_cast<std::size_t>(col - 1);
  return c < ws->col_formats_max && ws->col_formats[c] ? -1 : 0;
}

void begin_direct_row(DirectRows& rows, int row) {
  rows.row_start = rows.xml.size();
  rows.row = row;
  rows.any_cell = false;
  rows.row_digits = std::to_string(row);
  append_row_start(rows.xml, row);
}

void direct_text(DirectRows& rows, int col, int style, std::string_view text) {
  append_text_cell(rows.xml, take_cell(rows, col), style, text);
}

void direct_number(DirectRows& rows, int col, int style, double x) {
  append_number_cell(rows.xml, take_cell(rows, col), style, x);
}

void direct_shared(DirectRows& rows, int col, int style, std::uint32_t index) {
  append_shared_cell(rows.xml, take_cell(rows, col), style, index);
}

void direct_blank(DirectRows& rows, int col, int style) {
  append_blank_cell(rows.xml, take_cell(rows, col), style);
}

void end_direct_row(DirectRows& rows) {
  if (!rows.any_cell) {
    drop_direct_row(rows);
    return;
  }
  append_row_end(rows.xml);
  lxw_worksheet* ws = rows.worksheet;
  const auto r = static_cast<lxw_row_t>(rows.row - 1);
  ws->dim_rowmin = std::min(ws->dim_rowmin, r);
  ws->dim_rowmax = std::max(ws->dim_rowmax, r);
  ws->dim_colmin = std::min(ws->dim_colmin, rows.first_col);
  ws->dim_colmax = std::max(ws->dim_colmax, rows.last_col);
  ++rows.written;
  if (rows.xml.size() >= FLUSH_AT) flush_direct_rows(rows);
}

void drop_direct_row(DirectRows& rows) {
  rows.xml.resize(rows.row_start);
  rows.any_cell = false;
}

void flush_direct_rows(DirectRows& rows) {
  if (rows.xml.empty()) return;
  lxw_worksheet* ws = rows.worksheet;
  // The row the library holds comes before ours; printing it now rather than when its next row
  // is touched changes nothing else (it gives formats their place as it would then, and nothing
  // here gives any a place in between).
  lxw_worksheet_write_single_row(ws);
  std::fwrite(rows.xml.data(), 1, rows.xml.size(), ws->optimize_tmpfile);
  rows.xml.clear();
  rows.row_start = 0;
}

}  // namespace form26as
