/**
 * @file document.h
 *
 * @brief The PDF layer: reads a PDF page by page into plain data.
 *
 * The layer opens a PDF with MuPDF and gives its pages, one at a time and in document order,
 * each with its plain text, its text lines and the ruled tables found on it. It knows nothing of
 * what the document is about: it reads any PDF, and its failures say what went wrong with the
 * file in neutral terms, carrying the data (the file's name, the page, the reason) a caller needs
 * to word them for its own users.
 *
 * @code
 *     #include "pdf/document.h"
 *
 *     namespace pdf = form26as::pdf;
 *
 *     pdf::ReadOptions options;
 *     options.threads = 2;
 *     try {
 *       pdf::for_each_page("statement.pdf", options, [](pdf::Page&& page, int page_count) {
 *         std::printf("page %d of %d: %zu tables\n", page.index + 1, page_count,
 * page.tables.size());
 *       });
 *     } catch (const pdf::PasswordRequired& e) {
 *       // ask for a password and read again with options.password pointing at it
 *     } catch (const pdf::PdfError& e) {
 *       std::fprintf(stderr, "%s\n", e.what());  // or word e.reason, e.file and e.page
 *     }
 * @endcode
 *
 * Coordinates are points (1/72 inch) from the top-left corner of the page as displayed: the
 * page's rotation and crop box are applied, and y grows down the page.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace form26as::pdf {

/**
 * @brief One line of text on a page.
 *
 * A line gathers every character at its height across the whole page, so the cells of one table
 * row read as one line, left to right.
 */
struct TextLine {
  std::string text;  ///< UTF-8, left to right; a space where two characters stand well apart.
  double top = 0;    ///< The top of the line's box, in points from the top of the page.
};

/**
 * @brief One ruled table: its bounding box and its grid of cells.
 *
 * The grid's columns are the distinct left edges of the table's cells and its rows their
 * distinct top edges. `rows[r][c]` is the text of the cell whose top-left corner is at row r,
 * column c (its lines joined by '\n'; empty when it holds no characters), or absent where no
 * cell starts, as beside or below a cell that spans several columns or rows. Every row has the
 * same number of entries.
 */
struct Table {
  double left = 0, top = 0, right = 0, bottom = 0;  ///< The box, measured like TextLine::top.
  std::vector<std::vector<std::optional<std::string>>> rows;  ///< Top to bottom, left to right.
};

/**
 * @brief What one page holds.
 *
 * Tables are found from the page's rulings (straight horizontal and vertical lines and the edges
 * of filled or stroked rectangles); text outside any ruled table is still in `lines` and `text`.
 * All text is valid UTF-8.
 */
struct Page {
  int index = 0;                ///< 0-based page number.
  std::string text;             ///< The text lines joined by '\n', top to bottom.
  std::vector<TextLine> lines;  ///< Every line of the page, table text included, top to bottom.
  std::vector<Table> tables;    ///< The ruled tables, top to bottom.
};

/**
 * @brief Why a read failed.
 *
 * Each reason belongs to exactly one failure type, named beside it.
 */
enum class FailureReason {
  not_found,              ///< UnreadableFile: nothing at the path (or the path cannot be searched).
  is_folder,              ///< UnreadableFile: the path names a folder.
  no_permission,          ///< UnreadableFile: the file exists but cannot be opened for reading.
  read_error,             ///< UnreadableFile: reading the file's first bytes failed.
  empty,                  ///< NotAPdf: the file has 0 bytes.
  not_pdf,                ///< NotAPdf: no "%PDF-" in the file's first 1,024 bytes.
  damaged,                ///< DamagedPdf: broken or truncated: pages or objects missing.
  page_unreadable,        ///< DamagedPdf: `page` cannot be read, or content on it was lost.
  too_many_items,         ///< DamagedPdf: `page` draws more than `limit` items (see for_each_page).
  too_many_instructions,  ///< DamagedPdf: `page` runs more than `limit` content-stream
                          ///< instructions.
  password_required,      ///< PasswordRequired: encrypted, and no password was given.
  wrong_password,         ///< WrongPassword: encrypted, and the password given was refused.
  no_pages,               ///< NoPages: the document holds no pages.
};

/**
 * @brief The base of every failure of the layer.
 *
 * Catch it to handle all of them; catch the types derived from it to tell them apart. The
 * fields hold what a caller needs to write its own message; what() gives a plain neutral one,
 * "FILE: REASON" or "FILE, page N: REASON" (for instance "a.pdf, page 3: cannot be read"),
 * meant for logs rather than for people. Neither ever holds a password.
 *
 * The constructor is public so that tests and callers can make failures of their own; the layer
 * always gives each type only the reasons listed for it in FailureReason.
 */
struct PdfError : std::runtime_error {
  /**
   * @param reason Why the read failed.
   * @param file   The file's name as shown to people (see `file`).
   * @param page   The 1-based page, for the reasons about one page; absent otherwise.
   * @param limit  The budget the page went past, for too_many_items and too_many_instructions.
   */
  PdfError(FailureReason reason, std::string file, std::optional<int> page = std::nullopt,
           std::size_t limit = 0);

  FailureReason reason;  ///< Why the read failed.
  std::string
      file;  ///< The last component of the path (the path itself when that is empty), UTF-8.
  std::optional<int> page;  ///< The 1-based page that failed; absent for the file as a whole.
  std::size_t limit =
      0;  ///< The budget passed (too_many_items, too_many_instructions); 0 otherwise.
};

/// The file is missing, is a folder, or cannot be read (not_found, is_folder, no_permission,
/// read_error).
struct UnreadableFile : PdfError {
  using PdfError::PdfError;
};
/// The file is not a PDF at all (empty, not_pdf).
struct NotAPdf : PdfError {
  using PdfError::PdfError;
};
/// The PDF is broken, truncated, needed repair, or has a page that cannot be read or costs too
/// much to read (damaged, page_unreadable, too_many_items, too_many_instructions).
struct DamagedPdf : PdfError {
  using PdfError::PdfError;
};
/// The PDF is encrypted and no password was given (password_required).
struct PasswordRequired : PdfError {
  using PdfError::PdfError;
};
/// The PDF is encrypted and the password given was refused (wrong_password).
struct WrongPassword : PdfError {
  using PdfError::PdfError;
};
/// The PDF holds no pages (no_pages).
struct NoPages : PdfError {
  using PdfError::PdfError;
};

/**
 * @brief How to read a document.
 */
struct ReadOptions {
  /**
   * The password, used only when the document asks for one: a document that is not encrypted,
   * or encrypted with an empty user password, reads whatever is given here. Null and empty count
   * as none. It is borrowed, not copied: the string must outlive the read, and neither the
   * options nor the layer ever hold a copy of it (MuPDF keeps the key derived from it until the
   * document is closed), so the caller's own string is the one to wipe.
   */
  const std::string* password = nullptr;
  /**
   * Pages read at once. Each reading thread opens the document for itself (its own MuPDF
   * context, so memory grows with the threads) and reads at most two pages ahead of the page
   * being delivered. Clamped to 1..16 and to the page count. Pages are still delivered in order,
   * on the calling thread.
   */
  int threads = 1;
};

/**
 * @brief Reads the document at `path`, calling `on_page` for every page in document order.
 *
 * @param path    The file, as a UTF-8 path (whatever the system's narrow encoding).
 * @param options The password and the number of reading threads.
 * @param on_page Called as on_page(page, page_count) once per page, in order, on the calling
 *                thread; page_count is the same at every call. The page is the caller's: move
 *                from it to keep it, otherwise it is freed when the call returns.
 *
 * The file is checked before MuPDF sees it (it must exist, be a file, be readable and hold
 * "%PDF-" within its first 1,024 bytes), then opened, its password tried, and its pages counted.
 * Any of these failures comes before the first call of on_page, so a caller that has seen no page
 * knows the document was never read. A file whose structure MuPDF had to rebuild when opening it
 * (a cross-reference table at a wrong offset, say) is read when the rebuilt file holds every
 * page its page tree counts, each a page object present in the file; one that comes up short (a
 * truncated download) fails as damaged.
 *
 * A page fails the whole read: when MuPDF cannot read it, when MuPDF reports content on it
 * skipped or the file's structure rebuilt while reading pages (MuPDF goes on quietly after such
 * faults; the layer does not),
 * when it draws more than 2,000,000 items (device calls plus the rulings and characters
 * collected), or when it runs more than 20,000,000 content-stream instructions. The pages
 * before it have been delivered by then; with several threads, pages after it may have been read
 * but are never delivered.
 *
 * @throws UnreadableFile, NotAPdf, DamagedPdf, PasswordRequired, WrongPassword, NoPages before
 *         the first page (see FailureReason for what each means).
 * @throws DamagedPdf for a page that fails, with `page` set (reason page_unreadable,
 *         too_many_items or too_many_instructions), or without it (damaged) when reading the page
 *         showed the file's structure had to be rebuilt.
 * @throws std::bad_alloc when memory runs out, std::system_error when a thread cannot start.
 * @throws whatever on_page throws, unchanged.
 *
 * @note on_page may throw: the read stops there, no further page is delivered, the reading
 *       threads are stopped and joined and the document closed before the exception leaves
 *       for_each_page.
 * @note While on_page runs, the reading threads go on reading ahead: with n threads up to 2n
 *       pages wait in memory for their turn, however slow on_page is.
 * @note Each call is independent: several threads may call for_each_page at once, on the same
 *       file or on different ones. A call returns only once every thread it started (the
 *       reading threads and, per open document, one watchdog thread that stops a page running
 *       without end) has ended.
 * @note The file is opened once per reading thread. A file that changes while it is read gives
 *       undefined results; a reading thread that cannot open it again is simply not used.
 */
void for_each_page(const std::string& path, const ReadOptions& options,
                   const std::function<void(Page&& page, int page_count)>& on_page);

}  // namespace form26as::pdf
