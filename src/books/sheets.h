// Workbooks: the one sheet read_books reads, from an XLSX (libzip and pugixml) or an XLS
// (FreeXL), as rows of typed cells.
#pragma once

#include <optional>
#include <string>

#include "books/source_file.h"
#include "books/table.h"

namespace form26as {

// The rows of the sheet named sheet (compared exactly, then ignoring case), or of the first
// visible sheet. Shared and inline strings become text cells (Excel's _xHHHH_ escapes decoded),
// numbers number cells, and a number whose style has a date format a date cell (1900 or 1904
// system as the workbook says; a serial that is no date, such as the 1900 system's 29 February
// 1900, stays a number). Rows missing between two rows are given as blank rows. Throws
// BooksFileError for a zip that is no workbook ("not a CSV, XLSX or XLS file"), a damaged one,
// no such sheet (the message lists the sheets) or no visible sheet; std::bad_alloc. Linear in the
// size of the sheet and its shared strings.
Table read_xlsx(const SourceFile& source, const std::optional<std::string>& sheet);

// The same for an XLS (Excel 97-2003), read through FreeXL in the helper program
// (xls_reader.h), which gives date cells typed. Every sheet
// counts as visible (FreeXL does not say which are hidden). Also throws BooksFileError for a
// workbook protected by a password, and for an OLE2 file that is an encrypted XLSX (it has the
// streams EncryptionInfo and EncryptedPackage in place of a workbook), for a workbook the helper
// could not read safely (it failed, died or ran out of time), and when the helper is missing.
Table read_xls(const SourceFile& source, const std::optional<std::string>& sheet);

// Which of names is sheet: an exact match first, then one that differs only in case or in
// surrounding whitespace; names.size() when none. Throws nothing.
std::size_t find_sheet(const std::vector<std::string>& names, const std::string& sheet);

// Throws BooksFileError: the workbook has no sheet with that name; the message lists names.
[[noreturn]] void fail_no_sheet(std::string_view path, const std::string& sheet,
                                const std::vector<std::string>& names);

}  // namespace form26as
