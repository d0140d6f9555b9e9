#include "workbook/xlsx_out.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "text/text.h"
#include "workbook/errors.h"
#include "workbook/save.h"

namespace form26as {

namespace {

lxw_color_t rgb(std::string_view hex) {
  return static_cast<lxw_color_t>(std::stoul(std::string(hex), nullptr, 16));
}

lxw_format* make_format(XlsxBook& book, const Style& style) {
  auto it = book.formats.find(style);
  if (it != book.formats.end()) return it->second;
  lxw_format* f = workbook_add_format(book.workbook);
  if (!f) throw WorkbookError("cannot write " + book.target + ": out of memory for a cell format");
  if (style.font) {
    format_set_font_name(f, style.font->family.c_str());
    if (style.font->bold) format_set_bold(f);
    if (!style.font->colour.empty()) format_set_font_color(f, rgb(style.font->colour));
    if (style.font->size > 0) format_set_font_size(f, style.font->size);
    if (style.font->underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
  }
  if (style.fill) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_fg_color(f, rgb(*style.fill));
  }
  if (style.border) {
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, rgb(THIN_COLOUR));
  }
  if (style.alignment) {
    switch (style.alignment->horizontal) {
      case HAlign::left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
      case HAlign::center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
      case HAlign::right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
      case HAlign::none:
        break;
    }
    if (style.alignment->vertical == VAlign::center) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (style.alignment->wrap) format_set_text_wrap(f);
  }
  if (style.numfmt) format_set_num_format(f, style.numfmt->c_str());
  book.formats.emplace(style, f);
  return f;
}

// The format of a style for a sheet being written. A sheet written beside the book's own thread
// takes a prepared format, or waits until that thread is done with the library before it makes
// one: making a format, and its first use, change the library's shared style list.
lxw_format* format_for(SheetStream& stream, const Style& style) {
  XlsxBook& book = *stream.book;
  if (stream.others_done.valid()) {
    if (auto it = book.prepared.find(style); it != book.prepared.end()) return it->second;
    stream.others_done.wait();
  }
  return make_format(book, style);
}

bool is_hex(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// Whether text holds "_xHHHH_" at position i.
bool escape_at(std::string_view text, std::size_t i) {
  if (i + 7 > text.size() || text[i] != '_' || (text[i + 1] != 'x' && text[i + 1] != 'X'))
    return false;
  return is_hex(text[i + 2]) && is_hex(text[i + 3]) && is_hex(text[i + 4]) && is_hex(text[i + 5]) &&
         text[i + 6] == '_';
}

std::string where(const Sheet& sheet, int row, int col) {
  return "sheet '" + sheet.name + "' cell " + column_letters(col) + std::to_string(row);
}

void check(const XlsxBook& book, lxw_error error, const Sheet& sheet, int row, int col) {
  if (error != LXW_NO_ERROR) {
    throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) + ": " +
                        lxw_message(error));
  }
}

void check(const XlsxBook& book, lxw_error error, const Sheet& sheet) {
  if (error != LXW_NO_ERROR) {
    throw WorkbookError("cannot write " + book.target + ", sheet '" + sheet.name +
                        "': " + lxw_message(error));
  }
}

std::string with_commas(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

// Whether a text needs xlsx_text: a non-ASCII byte or an underscore before "x".
bool needs_escaping(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) return true;
    if (byte == '_' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
      return true;
  }
  return false;
}

// The text a cell stores (xlsx_text when it needs it), in scratch or text itself. Throws
// WorkbookError for a text longer than a cell holds.
std::string_view stored_text(const XlsxBook& book, const Sheet& sheet, int row, int col,
                             const std::string& text, std::string& scratch) {
  if (text.size() > MAX_TEXT) {  // a code point takes at least one byte
    const std::size_t length = code_points(text);
    if (length > MAX_TEXT) {
      throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) +
                          ": a text of " + with_commas(length) +
                          " characters is longer than the 32,767 a cell can hold");
    }
  }
  if (!needs_escaping(text)) return text;
  scratch = xlsx_text(text);
  return scratch;
}

void write_text(const XlsxBook& book, lxw_worksheet* ws, const Sheet& sheet, int row, int col,
                const std::string& text, lxw_format* format, const std::string* link = nullptr) {
  const auto r = static_cast<lxw_row_t>(row - 1);
  const auto c = static_cast<lxw_col_t>(col - 1);
  std::string escaped;
  stored_text(book, sheet, row, col, text, escaped);
  const char* stored = escaped.empty() ? text.c_str() : escaped.c_str();
  if (link) {
    // The library counts a URL that holds a "%XX" as encoded already and leaves it as given, so
    // a target encoded in full reaches the file unchanged. Past the format's limits (the length
    // of a URL, the links of a sheet) the cell keeps its text without the link.
    const lxw_error error =
        worksheet_write_url_opt(ws, r, c, link->c_str(), format, stored, nullptr);
    if (error != LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED &&
        error != LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED) {
      check(book, error, sheet, row, col);
      return;
    }
  }
  check(book, worksheet_write_string(ws, r, c, stored, format), sheet, row, col);
}

void check_finite(const XlsxBook& book, double x, const Sheet& sheet, int row, int col) {
  if (!std::isfinite(x)) {
    throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) +
                        ": the number is beyond the range a cell can hold");
  }
}

// Whether a merge of several cells starts on row: the library must write that row.
bool merge_starts(const Sheet& sheet, int row) {
  return std::any_of(sheet.merges.begin(), sheet.merges.end(), [row](const Range& m) {
    return m.first_row == row && (m.first_row != m.last_row || m.first_col != m.last_col);
  });
}

// Writes a row of plain cells in the library's place (direct_rows.h), checked as the library
// path checks them. Gives false, having written nothing, when a cell must go through the library.
template <class FormatOf>
bool write_direct_row(SheetStream& stream, const Sheet& sheet, int row,
                      const std::vector<SheetCell>& cells, FormatOf format_of) {
  const XlsxBook& book = *stream.book;
  DirectRows& direct = stream.direct;
  begin_direct_row(direct, row);
  std::string escaped;
  for (std::size_t ci = 0; ci < cells.size(); ++ci) {
    const SheetCell& cell = cells[ci];
    if (!cell.exists) continue;
    const int col = static_cast<int>(ci) + 1;
    const lxw_format* format = format_of(cell.style);
    const int style = fixed_style(direct, col, format);
    if (style < 0 || std::holds_alternative<FormulaRef>(cell.value)) {
      drop_direct_row(direct);
      return false;
    }
    if (const auto* text = std::get_if<std::string>(&cell.value)) {
      std::string_view stored =
          text->empty() ? std::string_view() : stored_text(book, sheet, row, col, *text, escaped);
      stored = stored.substr(0, stored.find('\0'));  // where the library stops reading
      if (!stored.empty()) {
        direct_text(direct, col, style, stored);
      } else if (format) {
        direct_blank(direct, col, style);
      }
    } else if (const auto* real = std::get_if<double>(&cell.value)) {
      check_finite(book, *real, sheet, row, col);
      direct_number(direct, col, style, *real);
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell.value)) {
      direct_number(direct, col, style, static_cast<double>(*whole));
    } else if (format) {
      direct_blank(direct, col, style);
    }
  }
  end_direct_row(direct);
  return true;
}

// Excel's number for A4 paper.
constexpr std::uint8_t PAPER_A4 = 9;

// The footer of every printed page: the sheet's name on the left, "Page 2 of 5" on the right.
constexpr const char* FOOTER = "&L&A&RPage &P of &N";

// How the sheet prints. The library keeps these settings with the worksheet and writes them at
// close_book, around the rows it has streamed to disk, and the repeated rows as a name of the
// workbook: they may come after the rows.
void set_up_printing(const XlsxBook& book, lxw_worksheet* ws, const Sheet& sheet) {
  worksheet_set_paper(ws, PAPER_A4);
  if (prints_landscape(sheet)) {
    worksheet_set_landscape(ws);
  } else {
    worksheet_set_portrait(ws);
  }
  worksheet_set_margins(ws, PRINT_SIDE_MARGIN, PRINT_SIDE_MARGIN, -1, -1);  // -1: Excel's own
  worksheet_fit_to_pages(ws, 1, 0);  // one page wide, as many tall as it takes
  check(book, worksheet_set_footer(ws, FOOTER), sheet);
  if (const auto& rows = sheet.print.repeat_rows) {
    check(book,
          worksheet_repeat_rows(ws, static_cast<lxw_row_t>(rows->first - 1),
                                static_cast<lxw_row_t>(rows->last - 1)),
          sheet);
  }
}

}  // namespace

std::string lxw_message(lxw_error error) {
  return lxw_strerror(error);
}

std::string xlsx_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (escape_at(text, i)) {
      out += "_x005F_";
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      out.push_back(text[i]);
      ++i;
      continue;
    }
    char32_t c = next_code_point(text, i);
    if (c == 0xFFFE) {
      out += "_xFFFE_";
    } else if (c == 0xFFFF) {
      out += "_xFFFF_";
    } else {
      append_utf8(out, c);
    }
  }
  return out;
}

XlsxBook open_book(const std::string& file, const std::string& target, const std::string& folder) {
  XlsxBook book;
  book.file = file;
  book.target = target;
  // Streaming mode: the library writes each row to a temporary file of its sheet as soon as the
  // next row starts, so a long statement does not hold every cell in memory. Rows must then come
  // in order, which write_sheet keeps. The temporary files go beside the output (a folder known
  // to be writable, and not a RAM-backed /tmp), nameless. The library keeps the folder's pointer
  // and reads it when it adds a sheet: the text lives on the heap, where moving the book does not
  // move it.
  std::string where = folder;
  if (where.empty()) where = std::filesystem::path(target).parent_path().string();
  book.tmpdir = std::make_unique<std::string>(where.empty() ? "." : where);
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  options.tmpdir = book.tmpdir->data();
  options.use_zip64 = LXW_FALSE;  // some readers reject ZIP64; a sheet stays far below 4 GB
  book.workbook = workbook_new_opt(file.c_str(), &options);
  if (!book.workbook)
    throw WorkbookError("cannot write " + target + ": the workbook could not be started");
  book.plain = workbook_add_format(book.workbook);
  return book;
}

lxw_worksheet* add_sheet(XlsxBook& book, const std::string& name) {
  lxw_error valid = workbook_validate_sheet_name(book.workbook, name.c_str());
  if (valid != LXW_NO_ERROR) {
    throw WorkbookError("cannot write " + book.target + ", sheet '" + name +
                        "': " + lxw_message(valid));
  }
  lxw_worksheet* ws = nullptr;
  const int files_before = book.record->files.load();
  {
    BookScope scope(book.record);  // the sheet's temporary file reports to this book
    ws = workbook_add_worksheet(book.workbook, name.c_str());
  }
  if (const int error = book.record->first_error.load())
    fail_write(book.target, *book.tmpdir, error);
  if (!ws) throw WorkbookError("cannot write " + book.target + ": cannot add sheet '" + name + "'");
  // A streamed sheet gets its temporary file from our lxw_tmpfile. A program linked so that the
  // library's own version is used instead would write named files whose failed writes nobody
  // sees: refuse to save rather than risk a workbook cut short.
  if (book.record->files.load() == files_before) {
    throw WorkbookError("cannot write " + book.target +
                        ": the workbook library's temporary files are not this program's own "
                        "(lxw_tmpfile is not linked in), so a failed write could go unseen");
  }
  return ws;
}

SheetStream start_sheet(XlsxBook& book, lxw_worksheet* worksheet) {
  SheetStream stream;
  stream.book = &book;
  stream.worksheet = worksheet;
  stream.direct = start_direct_rows(worksheet);
  return stream;
}

void prepare_formats(XlsxBook& book, const Sheet& sheet) {
  // The library gives a format its place in the style list when a cell first uses it, and only
  // remembers it on a format unlike all before; a format like an earlier one (the plain format is
  // like the default) is looked up in the shared list on every use. Both are done here, once, so
  // a second thread afterwards only reads the index kept on the format.
  auto fix = [](lxw_format* f) { f->xf_index = lxw_format_get_xf_index(f); };
  fix(book.plain);
  for (const auto& row : sheet.rows) {
    for (const SheetCell& cell : row) {
      if (!cell.exists || cell.style == 0) continue;
      const Style& style = sheet.styles[cell.style];
      if (book.prepared.count(style)) continue;
      lxw_format* f = make_format(book, style);
      fix(f);
      book.prepared.emplace(style, f);
    }
  }
}

SheetStream side_stream(XlsxBook& book, lxw_worksheet* worksheet,
                        std::shared_future<void> others_done) {
  SheetStream stream = start_sheet(book, worksheet);
  stream.others_done = std::move(others_done);
  return stream;
}

void write_rows(SheetStream& stream, Sheet& sheet, int through_row) {
  XlsxBook& book = *stream.book;
  lxw_worksheet* ws = stream.worksheet;
  // Formats only for the styles that cells end with (not the steps on the way), made on first use.
  if (stream.formats.size() < sheet.styles.size())
    stream.formats.resize(sheet.styles.size(), nullptr);
  auto format_of = [&](std::uint32_t id) -> lxw_format* {
    if (id == 0) return nullptr;
    if (!stream.formats[id]) stream.formats[id] = format_for(stream, sheet.styles[id]);
    return stream.formats[id];
  };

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
        !sheet.row_heights.count(row) && !merge_starts(sheet, row) &&
        write_direct_row(stream, sheet, row, sheet.rows[index], format_of))
      continue;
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

void finish_sheet(SheetStream& stream, Sheet&& sheet) {
  int last_row = sheet.rows_written + static_cast<int>(sheet.rows.size());
  if (!sheet.row_heights.empty()) last_row = std::max(last_row, sheet.row_heights.rbegin()->first);
  for (const Range& m : sheet.merges) last_row = std::max(last_row, m.first_row);
  write_rows(stream, sheet, last_row);

  // The other sheet-wide settings: the library takes them after the rows too.
  XlsxBook& book = *stream.book;
  lxw_worksheet* ws = stream.worksheet;
  for (const auto& [col, width] : sheet.column_widths) {
    check(book,
          worksheet_set_column(ws, static_cast<lxw_col_t>(col - 1), static_cast<lxw_col_t>(col - 1),
                               width, nullptr),
          sheet);
  }
  if (sheet.freeze) {
    worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet.freeze->first - 1),
                           static_cast<lxw_col_t>(sheet.freeze->second - 1));
  }
  worksheet_gridlines(ws, sheet.gridlines ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
  set_up_printing(book, ws, sheet);
}

void write_sheet(XlsxBook& book, lxw_worksheet* ws, Sheet&& sheet) {
  SheetStream stream = start_sheet(book, ws);
  finish_sheet(stream, std::move(sheet));
}

std::vector<CheckedPart> close_book(XlsxBook& book) {
  lxw_workbook* wb = book.workbook;
  book.workbook = nullptr;
  lxw_error error = LXW_NO_ERROR;
  // The parts are checked on a second thread as the library reads them back to pack them.
  book.record->checker = std::make_shared<PartChecker>();
  {
    BookScope scope(book.record);  // the parts' temporary files report to this book
    error = workbook_close(wb);
  }
  std::vector<CheckedPart> checked = book.record->checker->finish();
  book.record->checker.reset();
  // A failed write to a sheet's temporary file (writes while rows went out included) leaves the
  // library unaware: it packs what it can read back.
  if (const int failed = book.record->first_error.load())
    fail_write(book.target, *book.tmpdir, failed);
  if (error != LXW_NO_ERROR) {
    const std::string text = "cannot write " + book.target + ": " + lxw_message(error);
    if (disk_nearly_full(*book.tmpdir)) {
      throw DiskFull(text + ". The disk holding " + *book.tmpdir +
                     " is full: make room there or save the workbook in another folder");
    }
    throw WorkbookError(text);
  }
  return checked;
}

void discard_book(XlsxBook& book) {
  if (book.workbook) {
    // The library closes a streamed sheet's temporary file only when it packs the sheet; a book
    // dropped before would keep each open (a nameless file holding its disk space) for the life
    // of the program.
    lxw_worksheet* ws = nullptr;
    STAILQ_FOREACH(ws, book.workbook->worksheets, list_pointers) {
      if (ws->optimize_tmpfile) {
        std::fclose(ws->optimize_tmpfile);
        ws->optimize_tmpfile = nullptr;
      }
    }
    lxw_workbook_free(book.workbook);
  }
  book.workbook = nullptr;
}

}  // namespace form26as
