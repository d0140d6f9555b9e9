// Reads a statement PDF: the header details from the first page, every part's table rows, cut
// into parts by the heading lines that stand between the tables, and the statement's own legend
// of booking statuses from its back matter.
//
//   StatementHeader header = read_statement(path, password, {}, 1,
//       [&](const std::string& part, std::vector<RawRow>&& rows) { keep(part, rows); });
//   if (header.headings == 0) { /* not a statement of any known layout */ }
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document.h"
#include "statement/catalogue.h"
#include "statement/types.h"

namespace form26as {

// The date after the first usable "Data updated till" in a page's plain text, or nullopt when no
// such phrase is followed by a date-like word. Throws nothing but std::bad_alloc.
std::optional<std::string> find_updated_date(std::string_view text);

// The header details of the first page: the date and the labelled cells of its header tables
// (the tables above its first heading of the layout; all of them when it has none). Details the
// page does not show are missing from the map, not empty. Throws nothing but std::bad_alloc.
Meta header_details(const pdf::Page& first_page, const Layout& layout = NUMBERED);

// The gathering state that carries from page to page. Start with a default one (or with layouts
// set to the layouts to try) and hand the same state to walk_page for every page, in page order.
struct WalkState {
  std::span<const Layout* const> layouts = LAYOUTS;  // whose heading rules are tried, in order
  const Layout* layout = nullptr;      // decided by the first heading line; nullptr until then
  std::optional<std::string> current;  // the id of the part being gathered
  bool stopped = false;                // set by the stop line, cleared by a heading
  std::size_t headings = 0;            // heading lines met so far
  bool in_legend = false;              // inside the back matter's legend of booking statuses
  StatusLegend legend;                 // its rows so far
};

// Walks one page from top to bottom, appending its tables' cleaned rows to the current part. The
// first heading line of any of state.layouts decides the statement's layout (the first of them
// that reads the line); the other layouts' headings are then ordinary text. The stop line
// (STOP_PHRASE) ends the parts; after it, the table under the line "*Status Of Booking" (and its
// continuation on the next page) gives the legend: each row of a letter, its description and its
// definition adds (letter, description) to state.legend. Tables above the first heading belong
// to no part. Throws nothing but std::bad_alloc.
void walk_page(const pdf::Page& page, WalkState& state, PartRows& part_rows);

// Pages read so far, page count; called on the reading thread.
using PageProgress = std::function<void(int pages_read, int page_count)>;

// Receives the rows one page adds to a part, page by page in order; called on the reading thread.
using PageRows = std::function<void(const std::string& part_id, std::vector<RawRow>&& rows)>;

// What reading gives besides the rows.
struct StatementHeader {
  const Layout* layout = &NUMBERED;  // the statement's layout (numbered when it has no heading)
  Meta meta;                         // its header details
  std::size_t headings = 0;          // part heading lines found: none means no statement
  StatusLegend legend;               // its legend of booking statuses; empty when not printed
};

// Opens the statement, reads every page and hands each page's part rows to on_rows as soon as the
// page is read (so no part's rows need to stay in memory); the rows a part receives, in order,
// are all its rows. Gives the layout, the header details and the legend. threads (1 or more)
// pages are drawn side by side; on_rows and progress are still called one page at a time, in
// order. layouts are the layouts whose headings are tried (every known one unless a caller, such
// as a test of a new catalogue, names others); they must outlive the call.
//
// Throws the PDF layer's failures (pdf/document.h: UnreadableFile, NotAPdf, PasswordRequired,
// WrongPassword, DamagedPdf, …) and whatever on_rows or progress throw; pages already handed on
// stay handed on, so a caller that keeps rows must drop them on a throw.
StatementHeader read_statement(const std::string& path, const std::optional<std::string>& password,
                               const PageProgress& progress, int threads, const PageRows& on_rows,
                               std::span<const Layout* const> layouts = LAYOUTS);

// The same reading, keeping every part's rows in memory: for tools and tests of short
// statements (a long statement's rows all stay in memory). Throws as read_statement.
struct StatementContent {
  PartRows part_rows;
  Meta meta;
};
StatementContent read_pdf(const std::string& path,
                          const std::optional<std::string>& password = std::nullopt,
                          const PageProgress& progress = {}, int threads = 1);

}  // namespace form26as
