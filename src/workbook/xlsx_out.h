// Writes finished in-memory sheets through libxlsxwriter, sharing one format per distinct style.
// Every library error becomes a WorkbookError naming the output, the sheet and the cell. The
// library writes its file only at close_book: a book dropped before (discard_book) writes nothing.
// One book is used by one thread at a time.
#pragma once

#include <xlsxwriter.h>

#include <array>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "workbook/book_files.h"
#include "workbook/direct_rows.h"
#include "workbook/sheet.h"
#include "workbook/styles.h"

namespace form26as {

// The most characters a cell's text may hold.
inline constexpr std::size_t MAX_TEXT = 32767;

// A workbook being written: the library's handle and its cache of formats.
struct XlsxBook {
  lxw_workbook* workbook = nullptr;
  std::string file;    // the file the library writes
  std::string target;  // the path named in messages
  std::map<Style, lxw_format*> formats;
  // The formats made by prepare_formats, with their place in the style list fixed: the only ones
  // a sheet written beside another may take before the other is done.
  std::map<Style, lxw_format*> prepared;
  lxw_format* plain = nullptr;          // a format without any attribute
  std::unique_ptr<std::string> tmpdir;  // where the library keeps its temporary files
  std::shared_ptr<FileRecord> record = std::make_shared<FileRecord>();  // their failed writes
  // Each sheet's part as the library will name it in the zip, for the packer of its rows
  // (record->packer). Filled as sheets are added, on the book's own thread, before any sheet is
  // written beside it.
  std::map<const lxw_worksheet*, std::string> entries;
};

// Starts a workbook that will be written to file; messages name target. The library's temporary
// files (the streamed sheets, the parts while they are packed) go into folder, or target's folder
// when empty, without a name (see book_files.h). The rows of each sheet are compressed as they
// are written, on a thread of the book's (rows_packer.h), unless record->packer is reset before
// the first sheet is added.
XlsxBook open_book(const std::string& file, const std::string& target,
                   const std::string& folder = {});

// Appends an empty sheet.
lxw_worksheet* add_sheet(XlsxBook& book, const std::string& name);

// Hashes std::string and std::string_view alike, so that a table of texts is searched with a view
// of a text, without a copy of it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// A sheet being written in row order: rows go to the library as they are finished and leave the
// model, so a long table never sits in memory whole. A written row cannot change any more.
struct SheetStream {
  XlsxBook* book = nullptr;
  lxw_worksheet* worksheet = nullptr;
  std::vector<lxw_format*> formats;  // by style index of the sheet, made on first use
  int next_row = 1;                  // the first row not yet written
  bool filter_set = false;           // the sheet's filter went out with the first rows
  // Set for a sheet written on a second thread while the book's own thread writes other sheets
  // (side_stream): ready once that thread is done with the library.
  std::shared_future<void> others_done;
  DirectRows direct;         // rows of plain cells, written in the library's place
  bool write_direct = true;  // false: every row goes through the library (for comparisons)
  // The shared strings this sheet has used, with their numbers (Sheet::shared_text). The
  // library's list is the workbook's: only one sheet at a time may add to it, and no other sheet
  // of ours does (in constant-memory mode the library writes every text into its cell).
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> shared;
  // By 0-based column: the entries of shared the column's last two distinct shared texts found
  // (null for none), the latest first, so that a text repeated from the row above, or from the
  // row before it, is not hashed again (the reconciliation's lines alternate between the sides).
  using SharedEntry = const std::pair<const std::string, std::uint32_t>*;
  std::vector<std::array<SharedEntry, 2>> last_shared;
};

// Starts writing into an added sheet.
SheetStream start_sheet(XlsxBook& book, lxw_worksheet* worksheet);

// Makes the formats of every style that a cell of sheet ends with, in the order of its rows and
// columns, and fixes their place in the workbook's style list now, with the plain format's. A
// sheet written on a second thread is then given only these while the book's own thread goes on
// with other sheets, so that the two never change the library's shared style list at once, and
// the list comes out in the same order every time. Call it on the book's own thread, before the
// second thread starts. Throws WorkbookError when the library cannot make a format.
void prepare_formats(XlsxBook& book, const Sheet& sheet);

// Starts writing into an added sheet on a second thread, while the book's own thread writes
// other sheets until others_done is ready. Nothing but the cells, rows and settings of this sheet
// may go to the library from the second thread (sheets are added, and the book closed, on the
// book's own thread). A style without a prepared format waits for others_done before its format
// is made, so a style that prepare_formats missed costs time, never a race; the book's own
// thread must make others_done ready however it leaves its sheets, failure included.
SheetStream side_stream(XlsxBook& book, lxw_worksheet* worksheet,
                        std::shared_future<void> others_done);

// Writes the sheet's rows up to through_row (heights, merges, cells) and empties them in the model.
// A filter must be in the model before the first call.
void write_rows(SheetStream& stream, Sheet& sheet, int through_row);

// Writes row (1-based) of plain cells in the library's place, straight from a table's values
// (values[j] with the sheet's style styles[j] in column j + 1, as a table row holds them after
// the table writer's conversions), without the row ever entering the model: the rows before it
// in the model are written first. Gives false, having written nothing, when the row must go
// through the model instead (a height, merge or link on it, a cell of it in the model already, a
// format not fixed yet, direct writing off). Throws WorkbookError as write_rows does.
bool write_plain_row(SheetStream& stream, Sheet& sheet, int row, const std::vector<Value>& values,
                     const std::vector<std::uint32_t>& styles);

// Writes the remaining rows and the sheet-wide settings (widths, panes, filter, grid lines) and
// how the sheet prints: A4, in landscape when prints_landscape says so and in portrait otherwise,
// side margins of PRINT_SIDE_MARGIN, fitted to one page wide and as many pages tall as it takes,
// the sheet's name left and "Page N of M" right in the footer, and sheet.print's repeated rows.
// Throws WorkbookError for what write_rows refuses and on a library error (e.g. repeated rows
// beyond a sheet's last possible row).
void finish_sheet(SheetStream& stream, Sheet&& sheet);

// Writes a finished sheet into an added one, letting each row of the model go once written, with
// its sheet-wide and print settings as finish_sheet does.
void write_sheet(XlsxBook& book, lxw_worksheet* worksheet, Sheet&& sheet);

// Writes the file; the handle is gone afterwards, also on failure. Throws DiskFull or
// WorkbookError when the library fails or any write to its temporary files failed (the library
// itself would carry on with a sheet cut short). The file may still be damaged after a failed
// write that the library alone saw (its zip): verify_book tells. Gives every part as the library
// read it back to pack it, checked on a second thread meanwhile (part_checker.h), for
// verify_book.
std::vector<CheckedPart> close_book(XlsxBook& book);

// Drops an unfinished workbook without writing anything (no-op after close_book).
void discard_book(XlsxBook& book);

// A text as stored in the file: invalid UTF-8 replaced by U+FFFD, a literal "_xHHHH_" escaped as
// "_x005F_xHHHH_", and U+FFFE / U+FFFF written as "_xFFFE_" / "_xFFFF_", so that a reader gets
// back exactly the text given (after the replacement).
std::string xlsx_text(std::string_view text);

// The library's error as a sentence.
std::string lxw_message(lxw_error error);

}  // namespace form26as
