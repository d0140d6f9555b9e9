// The PDF layer: opens a statement PDF and gives its pages, one at a time, each with its plain
// text, its text lines and the ruled tables found on it. Nothing here knows about statements.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace form26as::pdf {

// One line of text on a page and the top of its box, in points from the page's top, y growing
// down (as displayed: rotation and crop box applied). A line gathers every character at its
// height across the whole page, so the cells of one table row read as one line.
struct TextLine {
  std::string text;
  double top = 0;
};

// One ruled table: its bounding box (measured like TextLine::top) and its grid, rows top to
// bottom, cells left to right. The grid's columns are the distinct left edges of the table's
// cells and its rows their distinct top edges; a cell is the text of the cell starting there
// (its lines joined by '\n'; empty when it holds no characters) or absent where no cell starts,
// as beside or below a cell that spans several columns or rows.
struct Table {
  double left = 0, top = 0, right = 0, bottom = 0;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

// What one page holds.
struct Page {
  int index = 0;                 // 0-based page number
  std::string text;              // plain text: the text lines joined by '\n', top to bottom
  std::vector<TextLine> lines;   // every line of the page, table text included
  std::vector<Table> tables;     // ruled tables, top to bottom
};

// Failures. Each message is written for a person, names the file (by its file name) and says
// what to do; no message ever holds a password.
struct PdfError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct UnreadableFile : PdfError { using PdfError::PdfError; };    // missing or cannot be read
struct NotAPdf : PdfError { using PdfError::PdfError; };           // not a PDF at all
struct DamagedPdf : PdfError { using PdfError::PdfError; };        // broken, truncated, needed repair
struct PasswordRequired : PdfError { using PdfError::PdfError; };  // encrypted, no password given
struct WrongPassword : PdfError { using PdfError::PdfError; };     // encrypted, password rejected
struct NoPages : PdfError { using PdfError::PdfError; };           // a document without pages

struct ReadOptions {
  std::optional<std::string> password;  // used only if the document asks; empty counts as none
  // Pages read at once, each reading thread with its own MuPDF context and document; pages are
  // still delivered in order on the calling thread, at most two per thread read ahead. At most
  // 16 threads, and never more than pages.
  int threads = 1;
};

// The number of pages of the document at path (opened and closed again). Fails like
// for_each_page, NoPages included.
int page_count(const std::string& path, const ReadOptions& options = {});

// Opens the document at path and calls on_page(page, page_count) for every page in document
// order, each page's data freed after its call. Fails (one of the errors above) before the first
// call when the document cannot be opened or has no pages; a page that cannot be read fails the
// whole read.
void for_each_page(const std::string& path, const ReadOptions& options,
                   const std::function<void(Page&& page, int page_count)>& on_page);

}  // namespace form26as::pdf
