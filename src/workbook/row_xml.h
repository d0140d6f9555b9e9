// The XML that libxlsxwriter 1.1 writes into a streamed (constant-memory) sheet for a row of
// plain cells, made here without the library. The library allocates, copies, escapes and prints
// every cell on its own, which was most of the time a sheet of a hundred thousand rows took;
// direct_rows.h uses these to write such rows in its place. The bytes must be the library's, to
// the last one: tests/workbook/row_xml_test.cpp writes a table of awkward cells both ways and
// compares the sheets. Nothing here throws but std::bad_alloc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace form26as {

// Appends `<row r="N">`, the start of row (1-based) as the library writes a row that has cells
// and no height, format, outline or hidden flag of its own.
void append_row_start(std::string& out, int row);

// Appends `</row>`.
void append_row_end(std::string& out);

// Appends an inline text cell at ref with the style index (0: no style attribute), as the
// library writes the text it is given: the control characters it escapes as "_xHHHH_" (all below
// U+0020 but tab and line feed), "&", "<" and ">" as entities, and xml:space="preserve" when the
// escaped text starts or ends with a space, tab or line feed. text must hold no NUL byte and must
// not be empty (the library writes an empty text as a blank cell, or nothing): the caller cuts it
// at its first NUL, as the library reads it.
void append_text_cell(std::string& out, std::string_view ref, int style, std::string_view text);

// Appends a number cell: x as printf's "%.16G" writes it in the C locale ("1234.5", "1E+16",
// "-0"). x must be finite (the library would write "INF" or "NAN"; the caller refuses those).
void append_number_cell(std::string& out, std::string_view ref, int style, double x);

// Appends a cell of the workbook's shared string number index, as the library writes one:
// `<c r="A1" s="3" t="s"><v>7</v></c>`.
void append_shared_cell(std::string& out, std::string_view ref, int style, std::uint32_t index);

// Appends a blank cell with a style: `<c r="A1" s="3"/>`.
void append_blank_cell(std::string& out, std::string_view ref, int style);

}  // namespace form26as
