// Loading a books file and telling its format by content: an export saved under the wrong
// extension (a .csv that is really a workbook, or the reverse) still reads.
#include "books/source_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace form26as {

std::string display_name(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  // Trailing slashes are gone by now, so "/books/may/" gives "may" and not an empty name.
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void fail_file(std::string_view path, std::string_view what) {
  throw BooksFileError(display_name(path) + " " + std::string(what));
}

SourceFile load_source(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    // ENOTDIR means that a part of the path used as a folder is not one, as in "a.csv/b.csv": for
    // the user, too, that file does not exist.
    if (errno == ENOENT || errno == ENOTDIR) {
      fail_file(path, "does not exist. Check the books file's path.");
    }
    fail_file(path, std::string("cannot be read (") + std::strerror(errno) +
                        "). Check that you may read it.");
  }
  if (S_ISDIR(status.st_mode)) {
    fail_file(path, "is a folder, not a file. Choose the ledger or register file itself.");
  }
  // This must come before the open below: opening a named pipe for reading would wait until
  // something writes to it.
  if (!S_ISREG(status.st_mode)) {
    fail_file(path, "is not a regular file. Save the books as a file and choose that file.");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fail_file(path, std::string("cannot be read (") + std::strerror(errno) +
                        "). Check that you may read it.");
  }
  SourceFile source;
  source.path = path;
  // The size from stat only saves regrowing the buffer. The read goes on to the end of the stream,
  // so a file that changed size meanwhile is held at the length really read, and the empty check
  // below tests those bytes.
  source.bytes.reserve(static_cast<std::size_t>(status.st_size));
  source.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) fail_file(path, "cannot be read to its end. Copy it again and retry.");
  if (source.bytes.empty()) {
    fail_file(path, "is empty. Export the ledger or register from your books again.");
  }
  static constexpr std::string_view ZIP = "PK\x03\x04";
  static constexpr std::string_view OLE2 = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  const std::string_view bytes = source.bytes;
  // When neither signature matches, format keeps its default, text.
  if (bytes.starts_with(ZIP)) {
    source.format = BooksFormat::xlsx;
  } else if (bytes.starts_with(OLE2)) {
    source.format = BooksFormat::xls;
  }
  return source;
}

}  // namespace form26as
