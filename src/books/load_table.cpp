// One door to the three formats, with the text's delimiter chosen by what it finds.
#include "books/load_table.h"

#include "books/sheets.h"
#include "books/text_table.h"

namespace form26as {

// Sends a workbook to the reader for its format, or decodes a text and lets the caller's score
// choose the delimiter from trial cuts of the first lines before cutting the whole. The sheet
// matters only for workbooks, the score only for texts.
Table load_table(const SourceFile& source, const std::optional<std::string>& sheet,
                 const DelimiterScore& score) {
  if (source.format == BooksFormat::xlsx) return read_xlsx(source, sheet);
  if (source.format == BooksFormat::xls) return read_xls(source, sheet);
  const std::string text = decode_text(source);
  constexpr std::size_t PREFIX_LINES = 30;
  char best = DELIMITERS.front();
  std::optional<std::size_t> best_score;
  for (const char delimiter : DELIMITERS) {
    const std::optional<std::size_t> s =
        score(split_text(source.path, text, delimiter, PREFIX_LINES));
    if (s && (!best_score || *s > *best_score)) {
      best = delimiter;
      best_score = s;
    }
  }
  return split_text(source.path, text, best);
}

}  // namespace form26as
