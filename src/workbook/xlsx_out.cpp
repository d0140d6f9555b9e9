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
#include "workbook/xlsx_cells.h"
#include "workbook/xlsx_formats.h"

namespace form26as {

namespace {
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
  book.record->packer = std::make_shared<RowsPacker>(*book.tmpdir);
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
  // The library names the sheets' parts by their place among the worksheets.
  std::string entry =
      "xl/worksheets/sheet" + std::to_string(book.workbook->num_worksheets + 1) + ".xml";
  {
    // The sheet's temporary file (its rows) reports to this book, and feeds its packer.
    BookScope scope(book.record, entry);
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
  book.entries.emplace(ws, std::move(entry));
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
  // The library holds the last row until close: the rows so far are a deflate stream of their own.
  if (auto it = book.entries.find(ws); it != book.entries.end() && book.record->packer)
    book.record->packer->pause(it->second);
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
  // Rows held back from the library's copy of a part that no zip entry then took in would be
  // missing from the file.
  const std::size_t left_out = book.record->packer ? book.record->packer->left_out() : 0;
  book.record->packer.reset();  // its thread, and the files of the rows it compressed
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
  if (left_out > 0) {
    throw WorkbookError("cannot write " + book.target + ": the rows of " +
                        std::to_string(left_out) + " sheet(s) did not reach the file");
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
