/*
 * Drives the reading of a statement page by page. Each page goes through walk_page, which carries
 * the layout, the current part and the legend along in one WalkState, and its rows leave through
 * on_rows before the next page is handled. read_pdf is the same loop with a callback that gathers
 * the rows.
 */
#include "reader/reader.h"

namespace form26as {

StatementHeader read_statement(const std::string& path, const std::optional<std::string>& password,
                               const PageProgress& progress, int threads, const PageRows& on_rows,
                               std::span<const Layout* const> layouts) {
  StatementHeader header;
  WalkState state;
  state.layouts = layouts;
  pdf::ReadOptions options;
  options.password = password ? &*password : nullptr;  // borrowed: no copy to wipe
  options.threads = threads;
  int pages_read = 0;
  PartRows page_rows;
  pdf::for_each_page(path, options, [&](pdf::Page&& page, int page_count) {
    // Must run before header_details, which needs the layout that this call may set in state.
    walk_page(page, state, page_rows);
    // The details stand above the first heading of the layout the first page decided.
    if (pages_read == 0)
      header.meta = header_details(page, state.layout ? *state.layout : NUMBERED);
    for (auto& [id, rows] : page_rows) on_rows(id, std::move(rows));
    // Drops the ids with their moved-from rows, or the next page would hand these parts on again.
    page_rows.clear();
    ++pages_read;
    if (progress) progress(pages_read, page_count);
  });
  header.headings = state.headings;
  header.legend = std::move(state.legend);
  if (state.layout != nullptr) header.layout = state.layout;
  return header;
}

StatementContent read_pdf(const std::string& path, const std::optional<std::string>& password,
                          const PageProgress& progress, int threads) {
  StatementContent content;
  content.meta = read_statement(path, password, progress, threads,
                                [&](const std::string& id, std::vector<RawRow>&& rows) {
                                  auto& part = content.part_rows[id];
                                  // Appends, since a part that runs over several pages arrives in
                                  // several calls.
                                  part.insert(part.end(), std::make_move_iterator(rows.begin()),
                                              std::make_move_iterator(rows.end()));
                                })
                     .meta;
  return content;
}

}  // namespace form26as
