/*
 * Writes a titled table into a sheet: title, header, data rows and, when there is data, a TOTAL
 * row of formulas. A TableWriter carries the state from start_table through next_row_values and
 * add_row, once per row, to finish_table; write_table runs that sequence for a row source. The row
 * count is announced at the start and must be met exactly. Widths, sums and the columns' numeric
 * flags build up as the rows pass, so rows can leave the model early and need not be read again.
 */
#include "workbook/table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "statement/cells.h"
#include "text/text.h"
#include "workbook/errors.h"

namespace form26as {

namespace {

// The most rows a sheet can hold.
constexpr long long MAX_ROWS = 1048576;

Style style_with(std::optional<Font> font, std::optional<std::string_view> fill, bool border,
                 std::optional<Alignment> alignment, std::optional<std::string_view> numfmt) {
  Style s;
  s.font = std::move(font);
  if (fill) s.fill = std::string(*fill);
  s.border = border;
  s.alignment = alignment;
  if (numfmt) s.numfmt = std::string(*numfmt);
  return s;
}

}  // namespace

void style_header(Sheet& sheet, int row, int n) {
  for (int col = 1; col <= n; ++col) {
    set_font(sheet, row, col, hdr_font());
    set_fill(sheet, row, col, DARK);
    set_border(sheet, row, col);
    set_alignment(sheet, row, col, CENTRED_WRAP);
  }
}

// Adds 2 characters of padding and keeps the width between 10 and 48: a count of 5 gives 10, 20
// gives 22 and 60 gives 48.
void autosize(Sheet& sheet, const std::vector<int>& widths) {
  for (std::size_t i = 0; i < widths.size(); ++i) {
    set_column_width(sheet, static_cast<int>(i) + 1, std::min(std::max(widths[i] + 2, 10), 48));
  }
}

void box(Sheet& sheet, int r1, int c1, int r2, int c2) {
  if (r2 < r1 || c2 < c1) return;
  // Each distinct style is interned once per call, so a further cell of the same style costs one
  // hash lookup.
  std::unordered_map<std::uint32_t, std::uint32_t> bordered;  // style -> same style with BORDER
  for (int row = r1; row <= r2; ++row) {
    for (int col = c1; col <= c2; ++col) {
      SheetCell& cell = cell_at(sheet, row, col);
      auto it = bordered.find(cell.style);
      if (it == bordered.end()) {
        // A copy, because intern_style may grow sheet.styles and move its elements.
        Style s = sheet.styles[cell.style];
        s.border = true;
        it = bordered.emplace(cell.style, intern_style(sheet, s)).first;
      }
      cell.style = it->second;
    }
  }
}

namespace {

// Writes the shortest decimal text of a finite x into out (at least 32 chars); gives its length.
std::size_t write_shortest(double x, char* out) {
  char sci[40];
  // Shortest round-trip digits in scientific form, e.g. "1.2345e+03", then laid out anew.
  auto res = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  const char* p = sci;
  char* o = out;
  if (*p == '-') *o++ = *p++;
  // Collects the significant digits without sign or point: 1234.5 arrives as "1.2345e+03" and
  // leaves "12345" here, with exponent 3.
  char digits[24];
  std::size_t nd = 0;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
  // Very small and very large magnitudes stay in scientific form with at least two exponent
  // digits: 0.00001 becomes "1e-05" and 1e16 becomes "1e+16".
  if (x != 0 && (exponent < -4 || exponent >= 16)) {
    *o++ = digits[0];
    if (nd > 1) {
      *o++ = '.';
      for (std::size_t i = 1; i < nd; ++i) *o++ = digits[i];
    }
    *o++ = 'e';
    *o++ = exponent < 0 ? '-' : '+';
    const int mag = exponent < 0 ? -exponent : exponent;
    if (mag < 10) *o++ = '0';
    o = std::to_chars(o, o + 4, mag).ptr;
    return static_cast<std::size_t>(o - out);
  }
  const long point = exponent + 1;  // digits before the decimal point
  const long n = static_cast<long>(nd);
  // Magnitude below 1: 0.05 has the digit "5" and point -1, so one zero goes between "0." and the
  // digit.
  if (point <= 0) {
    *o++ = '0';
    *o++ = '.';
    for (long i = 0; i < -point; ++i) *o++ = '0';
    for (long i = 0; i < n; ++i) *o++ = digits[i];
  } else if (point >= n) {
    // Whole value: 1500 has digits "15" and point 4, so two zeros fill it up and the result is
    // "1500.0".
    for (long i = 0; i < n; ++i) *o++ = digits[i];
    for (long i = n; i < point; ++i) *o++ = '0';
    *o++ = '.';
    *o++ = '0';
  } else {
    // The point falls among the digits: "12345" with point 4 gives "1234.5".
    for (long i = 0; i < point; ++i) *o++ = digits[i];
    *o++ = '.';
    for (long i = point; i < n; ++i) *o++ = digits[i];
  }
  return static_cast<std::size_t>(o - out);
}

// Whether to_number could turn text into a number: after any commas, it must start with "-" or
// a digit (a non-ASCII byte may start a digit of another script).
bool may_be_number(const std::string& text) {
  for (char ch : text) {
    if (ch == ',') continue;
    return ch == '-' || (ch >= '0' && ch <= '9') || static_cast<unsigned char>(ch) >= 0x80;
  }
  return false;
}

}  // namespace

std::string shortest_decimal(double x) {
  if (!std::isfinite(x)) return std::isnan(x) ? "nan" : (x < 0 ? "-inf" : "inf");
  char buf[64];
  return std::string(buf, write_shortest(x, buf));
}

// Counts the characters of the bare value, without its number format: 1500 counts 6 as a double
// ("1500.0") and 4 as a whole number. An absent value gives nothing, so it does not widen a
// column.
std::optional<int> width_count(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value))
    return static_cast<int>(code_points(*text));
  if (const auto* real = std::get_if<double>(&value)) {
    if (!std::isfinite(*real)) return static_cast<int>(shortest_decimal(*real).size());
    char buf[64];
    return static_cast<int>(write_shortest(*real, buf));
  }
  if (const auto* whole = std::get_if<std::int64_t>(&value))
    return static_cast<int>(std::to_string(*whole).size());
  return std::nullopt;
}

// Data rows between two calls of rows_done: small enough that a batch costs little memory, large
// enough that the calls cost nothing.
constexpr std::size_t ROWS_PER_BATCH = 1024;

TableWriter start_table(Sheet& sheet, int start_row, const std::vector<std::string>& headers,
                        std::size_t count, const std::string& title, RowsDone rows_done,
                        std::optional<int> upper_col, std::vector<bool> text_only) {
  const int n = static_cast<int>(headers.size());
  // The last row the table will use, as a long long so that a huge count does not overflow an int.
  // From start row 1, 1000 data rows need 1 + 1 + 1000 + 1 = 1003. It is checked before the sheet
  // is touched.
  const long long needed = start_row + 1 + static_cast<long long>(count) + (count > 0 ? 1 : 0);
  if (needed > MAX_ROWS) {
    throw WorkbookError("sheet '" + sheet.name + "' would need " + std::to_string(needed) +
                        " rows; a sheet holds at most 1,048,576");
  }

  // Title, merged over the table's columns.
  const int title_row = start_row;
  merge(sheet, Range{title_row, 1, title_row, n});
  set_value(sheet, title_row, 1, Value(title));
  set_font(sheet, title_row, 1, title_font());
  set_fill(sheet, title_row, 1, TITLEFILL);
  set_alignment(sheet, title_row, 1, LEFT_CENTRED);
  set_row_height(sheet, title_row, 22);

  TableWriter t;
  // Only a pointer is kept: the sheet must outlive the writer and not be moved meanwhile.
  t.sheet = &sheet;
  t.n = n;
  t.count = count;
  t.header_row = start_row + 1;
  t.first_data = t.header_row + 1;
  t.rows_done = std::move(rows_done);
  t.upper_col = upper_col;
  t.text_only = std::move(text_only);
  // Columns past the end of a shorter list count as false, so their texts may become numbers.
  t.text_only.resize(static_cast<std::size_t>(n), false);

  // Header row.
  t.widths.resize(static_cast<std::size_t>(n));
  for (int j = 1; j <= n; ++j) {
    const std::string& header = headers[static_cast<std::size_t>(j - 1)];
    set_value(sheet, t.header_row, j, Value(header));
    // Widths start from the headers, in code points; the title is not counted.
    t.widths[static_cast<std::size_t>(j - 1)] = static_cast<int>(code_points(header));
  }
  style_header(sheet, t.header_row, n);

  // Every data cell is new, so its whole style is known up front.
  t.number_style = intern_style(sheet, style_with(cell_font(), std::nullopt, true, RIGHT, NUMFMT));
  t.other_style =
      intern_style(sheet, style_with(cell_font(), std::nullopt, true, LEFT_CENTRED, std::nullopt));
  t.numeric.assign(static_cast<std::size_t>(n), false);
  t.sums.assign(static_cast<std::size_t>(n), 0.0);
  return t;
}

// Refills all n values with empty text, because add_row may have moved the last row's out. A
// column the source leaves alone is thus written as empty text.
std::vector<Value>& next_row_values(TableWriter& t) {
  t.values.assign(static_cast<std::size_t>(t.n), Value(std::string()));
  return t.values;
}

// Converts, measures, sums and places t.values as the next data row. A row beyond the announced
// count throws, since the row limit and the place of TOTAL are worked out from that count.
void add_row(TableWriter& t) {
  if (t.added >= t.count) {
    throw WorkbookError("sheet '" + t.sheet->name + "': more rows than the " +
                        std::to_string(t.count) + " announced");
  }
  Sheet& sheet = *t.sheet;
  const int row = t.first_data + static_cast<int>(t.added);
  std::vector<Value>& values = t.values;
  // The source fills this vector itself and may have resized it; the loops below need exactly n
  // entries.
  values.resize(static_cast<std::size_t>(t.n));
  t.styles.resize(static_cast<std::size_t>(t.n));
  // Under SUMIFS only the rows whose upper cell is not blank count (empty text is written blank).
  bool counts = true;
  if (t.upper_col && *t.upper_col >= 1 && *t.upper_col <= t.n) {
    const Value& u = values[static_cast<std::size_t>(*t.upper_col - 1)];
    counts = !is_absent(u) && !(is_text(u) && std::get<std::string>(u).empty());
  }
  for (int j = 1; j <= t.n; ++j) {
    auto k = static_cast<std::size_t>(j - 1);
    Value& v = values[k];
    // Values that are not text go through to_number as well. In a text_only column everything
    // stays as it came, so "007" remains a text.
    if (const auto* text = std::get_if<std::string>(&v);
        !t.text_only[k] && (!text || may_be_number(*text))) {
      v = to_number(v);
    }
    // A text has no more characters than bytes: one no longer than the widest so far is not
    // counted (most of a long table's texts).
    const auto* text = std::get_if<std::string>(&v);
    if (!text || text->size() > static_cast<std::size_t>(t.widths[k])) {
      if (auto w = width_count(v); w && *w > t.widths[k]) t.widths[k] = *w;
    }
    if (const auto* real = std::get_if<double>(&v)) {
      // Only a real number marks the column for a total in finish_table.
      t.numeric[k] = true;
      if (counts) t.sums[k] += *real;
      t.styles[k] = t.number_style;
    } else {
      // A whole number adds to the sum without marking the column: whole numbers alone get no
      // total, while 2 and 1.5 in one column total 3.5.
      if (const auto* whole = std::get_if<std::int64_t>(&v); whole && counts)
        t.sums[k] += static_cast<double>(*whole);
      t.styles[k] = t.other_style;
    }
  }
  // When plain_rows takes the row, no cells are created for it here; otherwise it is stored in the
  // model.
  if (t.plain_rows && t.plain_rows(sheet, row, values, t.styles)) {
    t.written_through = row;
  } else {
    reserve_row(sheet, row, t.n);
    for (int j = 1; j <= t.n; ++j) {
      auto k = static_cast<std::size_t>(j - 1);
      SheetCell& cell = cell_at(sheet, row, j);
      cell.style = t.styles[k];
      set_value(cell, std::move(values[k]));
    }
  }
  ++t.added;
  // With 2500 rows the calls come after rows 1024 and 2048, and none comes for the last 452.
  // written_through keeps finish_table away from rows handed out, for which cell_at would throw.
  if (t.rows_done && t.added % ROWS_PER_BATCH == 0) {
    t.rows_done(sheet, row);
    t.written_through = row;
  }
}

TableResult finish_table(TableWriter& t) {
  // With too few rows, TOTAL and the ranges of its formulas would be misplaced, as both come from
  // count.
  if (t.added != t.count) {
    throw WorkbookError("sheet '" + t.sheet->name + "': " + std::to_string(t.added) +
                        " rows written of the " + std::to_string(t.count) + " announced");
  }
  Sheet& sheet = *t.sheet;
  const int n = t.n;
  // Without data there is no TOTAL row, and the next free row is the one below the header.
  int next_row = t.header_row + 1;
  if (t.count > 0) {
    const int total_row = t.first_data + static_cast<int>(t.count);
    const int last_data = total_row - 1;
    set_value(sheet, total_row, 1, Value(std::string("TOTAL")));
    set_font(sheet, total_row, 1, label_font());
    for (int j = 1; j <= n; ++j) {
      auto k = static_cast<std::size_t>(j - 1);
      if (!t.numeric[k]) continue;
      auto rows_of = [&](int col) {
        const std::string letters = column_letters(col);
        return letters + std::to_string(t.first_data) + ":" + letters + std::to_string(last_data);
      };
      // With first_data 3 and 10 rows, column 7 gets "=SUM(G3:G12)" in row 13; with upper_col 1 it
      // gets "=SUMIFS(G3:G12,A3:A12,"<>")".
      const std::string formula =
          t.upper_col ? "=SUMIFS(" + rows_of(j) + "," + rows_of(*t.upper_col) + ",\"<>\")"
                      : "=SUM(" + rows_of(j) + ")";
      // The running sum is stored as the formula's result, so the rows add_row leaves out must be
      // those the SUMIFS leaves out.
      set_formula(sheet, total_row, j, formula, t.sums[k]);
      set_font(sheet, total_row, j, label_font());
      set_numfmt(sheet, total_row, j, NUMFMT);
      set_alignment(sheet, total_row, j, RIGHT);
      set_fill(sheet, total_row, j, LIGHT);
    }
    for (int j = 1; j <= n; ++j) set_border(sheet, total_row, j);
    next_row = total_row + 1;
  }

  // Data cells carry the border already; rows handed out are left alone.
  box(sheet, std::max(t.header_row, t.written_through + 1), 1, next_row - 1, n);
  // The widths are moved out, so the writer is spent after this call.
  return TableResult{next_row, std::move(t.widths), t.header_row};
}

TableResult write_table(Sheet& sheet, int start_row, const std::vector<std::string>& headers,
                        std::size_t count, const RowSource& row_source, const std::string& title,
                        const RowsDone& rows_done, std::optional<int> upper_col,
                        const std::vector<bool>& text_only) {
  TableWriter t =
      start_table(sheet, start_row, headers, count, title, rows_done, upper_col, text_only);
  for (std::size_t i = 0; i < count; ++i) {
    // The source fills the vector in place, and add_row must take it before the next turn clears
    // it.
    row_source(i, next_row_values(t));
    add_row(t);
  }
  return finish_table(t);
}

}  // namespace form26as
