// A books file read whole into memory, its format told by its first bytes, and the one way the
// module words a failure about a file.
#pragma once

#include <string>
#include <string_view>

#include "books/books.h"

namespace form26as {

// The file name a message names: the last part of the path.
std::string display_name(std::string_view path);

// Throws BooksFileError("<file name> <what>"); what starts with a verb ("is empty. …").
[[noreturn]] void fail_file(std::string_view path, std::string_view what);

struct SourceFile {
  std::string path;
  std::string bytes;
  BooksFormat format = BooksFormat::text;
};

// Reads the file at path whole. XLSX: a zip archive (its signature "PK\3\4"); XLS: an OLE2
// compound file (its signature); anything else is text, which the text reader may still refuse.
// Throws BooksFileError for a missing path, a folder or other non-regular file, a file that
// cannot be read, and an empty file; std::bad_alloc.
SourceFile load_source(const std::string& path);

}  // namespace form26as
