// Reads a statement PDF: the header details from the first page, and every part's table rows,
// cut into parts by the heading lines that stand between the tables.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document.h"
#include "statement/catalogue.h"
#include "statement/types.h"

namespace form26as {

// The date after the first usable "Data updated till" in a page's plain text, or nullopt.
std::optional<std::string> find_updated_date(std::string_view text);

// The header details of the first page: the date and the labelled cells of its header tables
// (the tables above its first heading of the layout; all of them when it has none).
Meta header_details(const pdf::Page& first_page, const Layout& layout = NUMBERED);

// The gathering state that carries from page to page.
struct WalkState {
  const Layout* layout = nullptr;      // decided by the first heading line; nullptr until then
  std::optional<std::string> current;  // the id of the part being gathered
  bool stopped = false;                // set by the stop line, cleared by a heading
  std::size_t headings = 0;            // heading lines met so far
};

// Walks one page from top to bottom, appending its tables' cleaned rows to the current part. The
// first heading line of either layout decides the statement's layout (numbered when a line is
// both); the other layout's headings are then ordinary text.
void walk_page(const pdf::Page& page, WalkState& state, PartRows& part_rows);

// Pages read so far, page count; called on the reading thread.
using PageProgress = std::function<void(int pages_read, int page_count)>;

// Receives the rows one page adds to a part, page by page in order; called on the reading thread.
using PageRows = std::function<void(const std::string& part_id, std::vector<RawRow>&& rows)>;

// What reading gives besides the rows.
struct StatementHeader {
  const Layout* layout = &NUMBERED;  // the statement's layout (numbered when it has no heading)
  Meta meta;                          // its header details
  std::size_t headings = 0;           // part heading lines found: none means no statement
};

// Opens the statement, reads every page and hands each page's part rows to on_rows as soon as the
// page is read (so no part's rows need to stay in memory); the rows a part receives, in order,
// are all its rows. Gives the layout and the header details. Throws the PDF layer's failures
// (pdf/document.h) and whatever on_rows or progress throw; pages already handed on stay handed on.
StatementHeader read_statement(const std::string& path, const std::optional<std::string>& password,
                               const PageProgress& progress, int threads, const PageRows& on_rows);

// The same reading, keeping every part's rows in memory.
struct StatementContent {
  PartRows part_rows;
  Meta meta;
};
StatementContent read_pdf(const std::string& path,
                          const std::optional<std::string>& password = std::nullopt,
                          const PageProgress& progress = {}, int threads = 1);

}  // namespace form26as
