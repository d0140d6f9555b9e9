#include "conversion/row_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>

namespace form26as {
namespace {

// Each row: its cell count, then per cell 0 for absent or the text's length + 1, then the text.
// Counts and lengths are 32-bit words in the machine's byte order (the file never leaves this run).
using Word = std::uint32_t;

[[noreturn]] void fail(const RowStore& store, const std::string& why) {
  throw TemporaryFileError("cannot write " + store.target + ": " + why);
}

std::string system_error_text(int error) {
  return std::strerror(error);
}

// A write of the rows failed with error.
[[noreturn]] void not_kept(const RowStore& store, int error) {
  fail(store, "the statement's rows could not be kept in a temporary file in " + store.folder +
                  " (" + system_error_text(error) +
                  "); make room there or save the workbook in another folder");
}

// A new file in folder that has no name: O_TMPFILE where the file system offers it, otherwise a
// fresh name removed at once.
std::FILE* unnamed_file(const RowStore& store) {
  int fd = ::open(store.folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::string name = (std::filesystem::path(store.folder) / ".form26as-rows-XXXXXX").string();
    fd = ::mkstemp(name.data());
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) {
    fail(store, "no temporary file for the statement's rows can be made in " + store.folder + " (" +
                    system_error_text(errno) + ")");
  }
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    const int error = errno;
    ::close(fd);
    fail(store,
         "cannot use a temporary file for the statement's rows (" + system_error_text(error) + ")");
  }
  return file;
}

void put_word(std::string& out, std::size_t n) {
  const auto w = static_cast<Word>(n);
  out.append(reinterpret_cast<const char*>(&w), sizeof w);
}

// Reads the rows of one file in order, into one reused row. The file is read in large blocks and
// the rows taken from the block: a call into stdio per word and per cell cost more than the rest.
struct FileCursor {
  const RowStore* store = nullptr;
  std::FILE* file = nullptr;
  std::size_t stored = 0;  // rows written to the file
  std::size_t read = 0;    // rows given back so far
  RawRow row;
  std::vector<char> block;  // the bytes read and not yet taken are block[at, end)
  std::size_t at = 0, end = 0;
};

constexpr std::size_t BLOCK_BYTES = 64 * 1024;

// Copies the next n bytes of the file to out; false when the file ends (or fails) first.
bool take(FileCursor& cursor, char* out, std::size_t n) {
  while (n > 0) {
    if (cursor.at == cursor.end) {
      if (cursor.block.empty()) cursor.block.resize(BLOCK_BYTES);
      cursor.at = 0;
      cursor.end = std::fread(cursor.block.data(), 1, cursor.block.size(), cursor.file);
      if (cursor.end == 0) return false;
    }
    const std::size_t k = std::min(n, cursor.end - cursor.at);
    std::memcpy(out, cursor.block.data() + cursor.at, k);
    cursor.at += k;
    out += k;
    n -= k;
  }
  return true;
}

bool read_word(FileCursor& cursor, Word& w) {
  return take(cursor, reinterpret_cast<char*>(&w), sizeof w);
}

[[noreturn]] void unreadable(const FileCursor& cursor, const char* why = "the file ended early") {
  const std::string cause = std::ferror(cursor.file) ? system_error_text(errno) : why;
  fail(*cursor.store, "the statement's rows could not be read back from their temporary file in " +
                          cursor.store->folder + " (" + cause + ")");
}

// The next row of the file, or nullptr after the last. The count of rows stored, not the end of
// the file, says where the rows end: a file cut between two rows would otherwise read as a
// shorter part, its sums quietly short.
const RawRow* next_row(FileCursor& cursor) {
  Word cells = 0;
  if (cursor.read == cursor.stored) {
    if (read_word(cursor, cells)) unreadable(cursor, "the file holds more than was written");
    if (std::ferror(cursor.file)) unreadable(cursor);
    return nullptr;  // end of the rows
  }
  if (!read_word(cursor, cells)) unreadable(cursor);
  ++cursor.read;
  cursor.row.resize(cells);
  for (Cell& cell : cursor.row) {
    Word length = 0;
    if (!read_word(cursor, length)) unreadable(cursor);
    if (length == 0) {
      cell.reset();
      continue;
    }
    if (!cell) cell.emplace();
    cell->resize(length - 1);
    if (length > 1 && !take(cursor, cell->data(), length - 1)) unreadable(cursor);
  }
  return &cursor.row;
}

}  // namespace

RowStore open_row_store(const std::string& out_path) {
  RowStore store;
  std::filesystem::path folder = std::filesystem::path(out_path).parent_path();
  store.folder = folder.empty() ? "." : folder.string();
  store.target = out_path;
  // One file is made now, so a folder that refuses temporary files fails before any reading.
  store.spare.reset(unnamed_file(store));
  return store;
}

void store_rows(RowStore& store, const std::string& part_id, const std::vector<RawRow>& rows) {
  if (rows.empty()) return;
  auto it = store.files.find(part_id);
  if (it == store.files.end()) {
    std::FILE* file = store.spare ? store.spare.release() : unnamed_file(store);
    PartFile part{std::unique_ptr<std::FILE, FileCloser>(file), 0};
    it = store.files.emplace(part_id, std::move(part)).first;
  }
  std::string bytes;
  for (const RawRow& row : rows) {
    put_word(bytes, row.size());
    for (const Cell& cell : row) {
      if (!cell) {
        put_word(bytes, 0);
        continue;
      }
      if (cell->size() >= UINT32_MAX) fail(store, "a table cell is too long to keep");
      put_word(bytes, cell->size() + 1);
      bytes += *cell;
    }
  }
  std::FILE* file = it->second.file.get();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) not_kept(store, errno);
  it->second.rows += rows.size();
}

PartSource source_of(RowStore& store) {
  return [&store](const std::string& part_id) -> RowCursor {
    auto it = store.files.find(part_id);
    if (it == store.files.end()) return [] { return static_cast<const RawRow*>(nullptr); };
    std::FILE* file = it->second.file.get();
    // The last rows may still wait in the buffer: a write that fails here is a write that failed.
    if (std::fflush(file) != 0) not_kept(store, errno);
    if (std::fseek(file, 0, SEEK_SET) != 0) {
      fail(store, "the statement's rows could not be read back from their temporary file in " +
                      store.folder + " (" + system_error_text(errno) + ")");
    }
    auto cursor = std::make_shared<FileCursor>();
    cursor->store = &store;
    cursor->file = file;
    cursor->stored = it->second.rows;
    return [cursor] { return next_row(*cursor); };
  };
}

}  // namespace form26as
