// The PDF layer's door to MuPDF: opening a document and drawing a page into plain data. Only
// the mupdf_*.cpp files call MuPDF: mupdf_session.cpp opens (and checks the file first),
// mupdf_draw_page.cpp draws a page from its operators (mupdf_fast_*.cpp) or with the device of
// mupdf_collector.cpp under the budgets of mupdf_budgets.cpp, mupdf_page_tree.cpp finds pages and
// keeps memory flat, and mupdf_calls.cpp holds the single MuPDF calls that can fail. MuPDF's errors
// (setjmp/longjmp) are turned into the C++ exceptions of document.h there.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "pdf/geometry.h"

namespace form26as::pdf {

// One MuPDF context with one open document; used by one thread at a time.
struct Session;
struct SessionDeleter {
  void operator()(Session* session) const noexcept;
};
using SessionPtr = std::unique_ptr<Session, SessionDeleter>;

// Opens the PDF at path (password, null for none, used only when the document asks for one and
// never copied). Throws
// UnreadableFile, NotAPdf, DamagedPdf, PasswordRequired or WrongPassword.
SessionPtr open_session(const std::string& path, const std::string* password);

// The number of pages of the open document (throws DamagedPdf when it cannot be counted).
int session_page_count(Session& session);

// How a page is drawn: from its operators first, falling back to MuPDF's device for a page the
// operator-level read cannot vouch for (fast_first), through the device alone (device_only), or
// as fast_reading_default() says (automatic). All give the same drawing. fast_first runs the
// contents through our own interpreter, and through MuPDF's where ours leaves a page to it;
// interpreted_first always uses MuPDF's (for comparisons).
enum class Reading { automatic, fast_first, interpreted_first, device_only };

// Draws page `index` (0-based) and collects its rulings and glyphs, in points from the page's
// top-left with rotation and crop box applied. Throws DamagedPdf when the page cannot be read or
// the file needed repair.
PageDrawing draw_page(Session& session, int index, Reading reading = Reading::automatic);

// Keeps the buffers of a page's drawing, emptied, for the session's next page: a page's glyphs
// take a few hundred kilobytes, and allocating them afresh for every page made the C library hand
// that memory back to the system and fault it in again each time. Buffers larger than a
// statement page needs are let go, so memory stays flat. Never throws.
void recycle_drawing(Session& session, PageDrawing&& drawing) noexcept;

// Pages of the session read from their operators (`lexed` of them by our own interpreter, the
// rest by MuPDF's), and pages that fell back to the device.
struct ReadingCounts {
  int fast = 0, fallen_back = 0, lexed = 0;
};
ReadingCounts reading_counts(const Session& session);

// The file's name as shown in messages (its last path component).
std::string display_name(const std::string& path);

}  // namespace form26as::pdf
