// Reads a statement PDF: the header details from the first page, and every part's table rows,
// cut into parts by the "PART" heading lines that stand between the tables.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pdf/document.h"
#include "statement/types.h"

namespace form26as {

// The heading pattern that part_of implements: a word boundary, "PART", one or more hyphen-minus
// or whitespace characters, then the longest run of I, V and X, ending at a word boundary.
inline constexpr std::string_view ROMAN = R"(\bPART[-\s]+([IVX]+)\b)";

// The label texts of the first page's header table, and the detail each one names.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> HEADER_LABELS = {{
    {"Permanent Account Number (PAN)", "PAN"},
    {"Financial Year", "Financial Year"},
    {"Assessment Year", "Assessment Year"},
    {"Name of Assessee", "Name of Assessee"},
    {"Address of Assessee", "Address"},
}};
inline constexpr std::string_view DATE_PHRASE = "Data updated till";
inline constexpr std::string_view DATE_KEY = "Data updated till";
inline constexpr std::string_view STOP_PHRASE = "Contact Information";

// The part numeral that a (trimmed) heading line names, or nullopt.
std::optional<std::string> part_of(std::string_view text);

// The date after the first usable "Data updated till" in a page's plain text, or nullopt.
std::optional<std::string> find_updated_date(std::string_view text);

// The header details of the first page: the date and the labelled cells of its header tables
// (the tables above its first PART heading; all of them when it has none).
Meta header_details(const pdf::Page& first_page);

// The gathering state that carries from page to page.
struct WalkState {
  std::optional<std::string> current;  // the part being gathered
  bool stopped = false;                // set by the stop line, cleared by a heading
};

// Walks one page from top to bottom, appending its tables' cleaned rows to the current part.
void walk_page(const pdf::Page& page, WalkState& state, PartRows& part_rows);

// Pages read so far, page count; called on the reading thread.
using PageProgress = std::function<void(int pages_read, int page_count)>;

struct StatementContent {
  PartRows part_rows;
  Meta meta;
};

// Opens the statement, reads every page and gives the part rows and header details.
StatementContent read_pdf(const std::string& path,
                          const std::optional<std::string>& password = std::nullopt,
                          const PageProgress& progress = {}, int threads = 1);

// Receives the rows one page adds to a part, page by page in order; called on the reading thread.
using PageRows = std::function<void(const std::string& numeral, std::vector<RawRow>&& rows)>;

// The same reading, handing each page's part rows to on_rows instead of keeping them: the rows a
// part receives, in order, are its rows in read_pdf's part_rows. Gives the header details.
Meta read_statement(const std::string& path, const std::optional<std::string>& password,
                    const PageProgress& progress, int threads, const PageRows& on_rows);

}  // namespace form26as
