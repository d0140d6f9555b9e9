#include <algorithm>
#include <cstdint>
#include <new>
#include <string_view>
#include <variant>
#include <vector>

#include "workbook/errors.h"
#include "workbook/save.h"
#include "workbook/xlsx_cells.h"
#include "workbook/xlsx_formats.h"
#include "workbook/xlsx_out.h"

namespace form26as {
namespace {

// Whether a merge of several cells starts on row: the library must write that row.
bool merge_starts(const Sheet& sheet, int row) {
  return std::any_of(sheet.merges.begin(), sheet.merges.end(), [row](const Range& m) {
    return m.first_row == row && (m.first_row != m.last_row || m.first_col != m.last_col);
  });
}

// The number of text in the workbook's shared strings, added when new. The library counts every
// use of a string (the list's count) as well as the distinct ones: a use found here is counted
// as its own lookup would count it.
// A column's texts mostly repeat the row above's or the one before it (the lines of one
// deductor follow each other, a match's two sides in turn): those texts are compared before any
// lookup. col is 0-based.
std::uint32_t shared_index(SheetStream& stream, std::size_t col, std::string_view text) {
  lxw_sst* sst = stream.book->workbook->sst;
  if (stream.last_shared.size() <= col) stream.last_shared.resize(col + 1, {nullptr, nullptr});
  auto& recent = stream.last_shared[col];
  if (recent[0] && recent[0]->first == text) {
    ++sst->string_count;
    return recent[0]->second;
  }
  if (recent[1] && recent[1]->first == text) {
    ++sst->string_count;
    std::swap(recent[0], recent[1]);
    return recent[0]->second;
  }
  auto remember = [&recent](SheetStream::SharedEntry entry) {
    recent[1] = recent[0];
    recent[0] = entry;
  };
  if (const auto it = stream.shared.find(text); it != stream.shared.end()) {
    ++sst->string_count;
    remember(&*it);
    return it->second;
  }
  const auto it = stream.shared.emplace(std::string(text), 0).first;
  const sst_element* element = lxw_get_sst_index(sst, it->first.c_str(), LXW_FALSE);
  if (!element) {
    stream.shared.erase(it);
    throw std::bad_alloc();
  }
  it->second = element->index;
  remember(&*it);
  return element->index;
}

// The format a cell of style id ends with (null for none), made on first use.
lxw_format* format_of(SheetStream& stream, const Sheet& sheet, std::uint32_t id) {
  if (id == 0) return nullptr;
  if (stream.formats.size() < sheet.styles.size())
    stream.formats.resize(sheet.styles.size(), nullptr);
  if (!stream.formats[id]) stream.formats[id] = format_for(stream, sheet.styles[id]);
  return stream.formats[id];
}

bool is_formula(const CellValue& value) {
  return std::holds_alternative<FormulaRef>(value);
}
bool is_formula(const Value&) {
  return false;
}

// Writes a row of plain cells in the library's place (direct_rows.h), checked as the library
// path checks them. cell_of(ci, style) gives the value (a CellValue or a Value) of the cell in
// 0-based column ci and sets its style, or gives null where the row has no cell. Gives false,
// having written nothing, when a cell must go through the library.
template <class CellOf>
bool write_direct_row(SheetStream& stream, const Sheet& sheet, int row, std::size_t columns,
                      CellOf cell_of) {
  const XlsxBook& book = *stream.book;
  DirectRows& direct = stream.direct;
  begin_direct_row(direct, row);
  std::string escaped;
  for (std::size_t ci = 0; ci < columns; ++ci) {
    std::uint32_t style_id = 0;
    const auto* value = cell_of(ci, style_id);
    if (!value) continue;
    const int col = static_cast<int>(ci) + 1;
    const lxw_format* format = format_of(stream, sheet, style_id);
    const int style = fixed_style(direct, col, format);
    if (style < 0 || is_formula(*value)) {
      drop_direct_row(direct);
      return false;
    }
    if (const auto* text = std::get_if<std::string>(value)) {
      std::string_view stored =
          text->empty() ? std::string_view() : stored_text(book, sheet, row, col, *text, escaped);
      stored = stored.substr(0, stored.find('\0'));  // where the library stops reading
      if (!stored.empty() && ci < sheet.shared_text.size() && sheet.shared_text[ci]) {
        direct_shared(direct, col, style, shared_index(stream, ci, stored));
      } else if (!stored.empty()) {
        direct_text(direct, col, style, stored);
      } else if (format) {
        direct_blank(direct, col, style);
      }
    } else if (const auto* real = std::get_if<double>(value)) {
      check_finite(book, *real, sheet, row, col);
      direct_number(direct, col, style, *real);
    } else if (const auto* whole = std::get_if<std::int64_t>(value)) {
      direct_number(direct, col, style, static_cast<double>(*whole));
    } else if (format) {
      direct_blank(direct, col, style);
    }
  }
  end_direct_row(direct);
  return true;
}

// Whether the library must write row itself: a height, or the start of a merge of several cells.
bool library_row(const Sheet& sheet, int row) {
  return sheet.row_heights.count(row) > 0 || merge_starts(sheet, row);
}

}  // namespace

void write_rows(SheetStream& stream, Sheet& sheet, int through_row) {
  XlsxBook& book = *stream.book;
  lxw_worksheet* ws = stream.worksheet;
  // Formats only for the styles that cells end with (not the steps on the way), made on first use.
  auto format_of = [&](std::uint32_t id) { return form26as::format_of(stream, sheet, id); };

  // The library takes the filter only before the rows it covers have gone to disk.
  if (!stream.filter_set && sheet.filter) {
    const Range& f = *sheet.filter;
    check(book,
          worksheet_autofilter(
              ws, static_cast<lxw_row_t>(f.first_row - 1), static_cast<lxw_col_t>(f.first_col - 1),
              static_cast<lxw_row_t>(f.last_row - 1), static_cast<lxw_col_t>(f.last_col - 1)),
          sheet);
  }
  stream.filter_set = stream.filter_set || sheet.filter.has_value();

  // Everything that touches a row goes out while the library is on that row: a row it has left
  // is already on disk.
  for (int row = stream.next_row; row <= through_row; ++row) {
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto index = static_cast<std::size_t>(row - 1 - sheet.rows_written);
    if (stream.write_direct && index < sheet.rows.size() && sheet.links.empty() &&
        !library_row(sheet, row)) {
      const std::vector<SheetCell>& cells = sheet.rows[index];
      auto cell_of = [&cells](std::size_t ci, std::uint32_t& style) -> const CellValue* {
        if (!cells[ci].exists) return nullptr;
        style = cells[ci].style;
        return &cells[ci].value;
      };
      if (write_direct_row(stream, sheet, row, cells.size(), cell_of)) continue;
    }
    // Rows written directly go to the file before the library is given a later one.
    flush_direct_rows(stream.direct);
    if (auto height = sheet.row_heights.find(row); height != sheet.row_heights.end()) {
      check(book, worksheet_set_row(ws, r, height->second, nullptr), sheet);
    }
    // The library formats every cell of a merge like the first one, so cells of the range that
    // the sheet does not style are reset to no style afterwards.
    for (const Range& m : sheet.merges) {
      if (m.first_row != row || (m.first_row == m.last_row && m.first_col == m.last_col)) continue;
      if (m.first_row != m.last_row) {
        throw WorkbookError("cannot write " + book.target + ", sheet '" + sheet.name +
                            "': the merge " + range_ref(m) +
                            " spans several rows, which a streamed sheet cannot hold");
      }
      const SheetCell* top = find_cell(sheet, m.first_row, m.first_col);
      lxw_format* format = top && top->style ? format_of(top->style) : book.plain;
      check(book,
            worksheet_merge_range(ws, r, static_cast<lxw_col_t>(m.first_col - 1), r,
                                  static_cast<lxw_col_t>(m.last_col - 1), "", format),
            sheet, m.first_row, m.first_col);
      for (int c = m.first_col + 1; c <= m.last_col; ++c) {
        if (find_cell(sheet, row, c)) continue;
        check(book, worksheet_write_blank(ws, r, static_cast<lxw_col_t>(c - 1), book.plain), sheet,
              row, c);
      }
    }
    if (index >= sheet.rows.size()) continue;
    auto& cells = sheet.rows[index];
    for (std::size_t ci = 0; ci < cells.size(); ++ci) {
      const SheetCell& cell = cells[ci];
      if (!cell.exists) continue;
      const int col = static_cast<int>(ci) + 1;
      const auto c = static_cast<lxw_col_t>(ci);
      lxw_format* format = format_of(cell.style);
      if (const auto* text = std::get_if<std::string>(&cell.value)) {
        if (text->empty()) {
          if (format) check(book, worksheet_write_blank(ws, r, c, format), sheet, row, col);
        } else if (sheet.links.empty()) {
          write_text(book, ws, sheet, row, col, *text, format);
        } else {
          const auto link = sheet.links.find({row, col});
          write_text(book, ws, sheet, row, col, *text, format,
                     link == sheet.links.end() ? nullptr : &link->second);
        }
      } else if (const auto* real = std::get_if<double>(&cell.value)) {
        check_finite(book, *real, sheet, row, col);
        check(book, worksheet_write_number(ws, r, c, *real, format), sheet, row, col);
      } else if (const auto* whole = std::get_if<std::int64_t>(&cell.value)) {
        check(book, worksheet_write_number(ws, r, c, static_cast<double>(*whole), format), sheet,
              row, col);
      } else if (const auto* ref = std::get_if<FormulaRef>(&cell.value)) {
        const Formula& formula = sheet.formulas[ref->index];
        check_finite(book, formula.result, sheet, row, col);
        check(book,
              worksheet_write_formula_num(ws, r, c, formula.text.c_str(), format, formula.result),
              sheet, row, col);
      } else if (format) {
        check(book, worksheet_write_blank(ws, r, c, format), sheet, row, col);
      }
    }
  }
  // The library holds the rows now: they leave the model, with their links.
  sheet.links.erase(sheet.links.begin(), sheet.links.lower_bound({through_row + 1, 0}));
  if (through_row > sheet.rows_written) {
    const auto gone =
        std::min(sheet.rows.size(), static_cast<std::size_t>(through_row - sheet.rows_written));
    sheet.rows.erase(sheet.rows.begin(), sheet.rows.begin() + static_cast<std::ptrdiff_t>(gone));
    sheet.rows_written = through_row;
  }
  stream.next_row = std::max(stream.next_row, through_row + 1);
  flush_direct_rows(stream.direct);
  // A full disk stops the conversion at the batch it hits, not at the end.
  if (const int error = book.record->first_error.load(std::memory_order_relaxed)) {
    fail_write(book.target, *book.tmpdir, error);
  }
}

bool write_plain_row(SheetStream& stream, Sheet& sheet, int row, const std::vector<Value>& values,
                     const std::vector<std::uint32_t>& styles) {
  if (!stream.write_direct || !sheet.links.empty() || library_row(sheet, row) ||
      row < stream.next_row)
    return false;
  // The rows before it go out first, from the model; the row itself must have nothing there.
  if (stream.next_row < row) write_rows(stream, sheet, row - 1);
  if (!sheet.rows.empty() && !sheet.rows.front().empty()) return false;
  auto cell_of = [&](std::size_t ci, std::uint32_t& style) -> const Value* {
    style = styles[ci];
    return &values[ci];
  };
  if (!write_direct_row(stream, sheet, row, values.size(), cell_of)) return false;
  // The row is the library's now: the model starts below it.
  if (!sheet.rows.empty()) sheet.rows.erase(sheet.rows.begin());
  sheet.rows_written = row;
  stream.next_row = row + 1;
  return true;
}

}  // namespace form26as
