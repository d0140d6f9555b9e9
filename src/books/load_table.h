// A books or map file loaded as a table, whatever its format.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "books/source_file.h"
#include "books/table.h"

namespace form26as {

// How well a delimiter cuts a text's first 30 lines: higher is better; nullopt when it does not
// do at all. Given the table of those lines.
using DelimiterScore = std::function<std::optional<std::size_t>(const Table& prefix)>;

// The file's rows: a workbook's chosen sheet (sheet, or the first visible), or a text cut at the
// delimiter of DELIMITERS that scores highest on its first 30 lines (the first of equals; the
// comma when none scores). Throws BooksFileError (see read_xlsx, read_xls, decode_text);
// std::bad_alloc. Splits a text's first lines once per delimiter, then the whole text once.
Table load_table(const SourceFile& source, const std::optional<std::string>& sheet,
                 const DelimiterScore& score);

}  // namespace form26as
