/*
 * Reads a whole statement in one pass, with a single WalkState linking the pages.
 */
#include "statement/reader.h"

namespace form26as {

StatementContent read_pdf(const std::string& path, const std::optional<std::string>& password,
                          const PageProgress& progress, int threads) {
  StatementContent content;
  WalkState state;
  pdf::ReadOptions options;
  options.password = password;
  options.threads = threads;
  int pages_read = 0;
  pdf::for_each_page(path, options, [&](pdf::Page&& page, int page_count) {
    // Must come before the count goes up, as 0 marks the first page; without pages, meta stays
    // empty.
    if (pages_read == 0) content.meta = header_details(page);
    walk_page(page, state, content.part_rows);
    ++pages_read;
    if (progress) progress(pages_read, page_count);
  });
  return content;
}

}  // namespace form26as
