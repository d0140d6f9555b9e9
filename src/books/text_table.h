// CSV and TSV text: decoded to UTF-8 and cut into rows by RFC 4180 quoting (libcsv).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "books/source_file.h"
#include "books/table.h"

namespace form26as {

// The delimiters a books text may use, in the order that breaks a tie.
inline constexpr std::array<char, 4> DELIMITERS = {',', ';', '\t', '|'};

// The text of a books file as UTF-8: a UTF-8 BOM skipped, UTF-16 LE or BE with a BOM converted,
// other text taken as UTF-8 when it is valid, else as Windows-1252. Malformed sequences become
// U+FFFD. Throws BooksFileError when the bytes are binary (NUL bytes outside UTF-16, or many
// control characters); std::bad_alloc.
std::string decode_text(const SourceFile& source);

// The rows of text cut at delimiter, each numbered by the line on which its record starts (a
// quoted field may hold line breaks, so a record may span lines). Empty lines give rows without
// cells; cells are trimmed and empty ones left out. last_line > 0 stops after the records that
// start on or before that line. Linear in the text.
Table split_text(std::string_view path, std::string_view text, char delimiter,
                 std::size_t last_line = 0);

}  // namespace form26as
