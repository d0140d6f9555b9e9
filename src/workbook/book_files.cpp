#include "workbook/book_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace form26as {

namespace {

thread_local std::shared_ptr<FileRecord> current_record;
thread_local std::string current_rows_entry;  // the next file's rows, when not empty
thread_local PartTap* part_tap = nullptr;

// One temporary file of the library: its descriptor and where its failures go.
struct Cookie {
  int fd = -1;
  std::shared_ptr<FileRecord> record;
  std::shared_ptr<PartChecker> checker;  // a part made while packing: what reads it sees
  int part = -1;
  std::shared_ptr<RowsPacker> packer;  // a sheet's rows: what is written to them goes there too
  std::shared_ptr<RowsPacker::Rows> rows;
  bool rows_ended = false;
  bool read_back = false;  // the library has started reading the rows back
  bool held_back = false;  // the packer holds them back: reads find nothing, writes fail
};

// The rows' file is being read back or moved in: what it holds is all the rows.
void end_rows(Cookie& cookie) {
  if (!cookie.rows || cookie.rows_ended) return;
  cookie.rows_ended = true;
  cookie.packer->end(cookie.rows);
}

void note_failure(const Cookie& cookie, int error) {
  if (!cookie.record) return;
  int none = 0;
  cookie.record->first_error.compare_exchange_strong(none, error);
}

ssize_t cookie_read(void* c, char* buf, size_t size) {
  auto* cookie = static_cast<Cookie*>(c);
  end_rows(*cookie);
  if (cookie->rows && !cookie->read_back) {
    // The library reads a sheet's rows back only to copy them into the sheet's part.
    cookie->read_back = true;
    cookie->held_back = cookie->packer->hold_back(cookie->rows);
    // Nothing reads the rows' file again: it is emptied beside the close rather than in it.
    if (cookie->held_back) {
      const int copy = ::dup(cookie->fd);
      if (copy >= 0) cookie->packer->discard(copy);
    }
  }
  if (cookie->held_back) return 0;
  if (part_tap && cookie->checker && !part_tap->checker) {
    part_tap->checker = cookie->checker;
    part_tap->part = cookie->part;
  }
  const bool fed_here = cookie->checker && !part_tap;
  for (;;) {
    const ssize_t n = ::read(cookie->fd, buf, size);
    if (n > 0 && fed_here) cookie->checker->feed(cookie->part, buf, static_cast<size_t>(n));
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    note_failure(*cookie, errno);
    return -1;
  }
}

// stdio takes a short count as a failure, so the whole buffer goes out or the failure is kept.
ssize_t cookie_write(void* c, const char* buf, size_t size) {
  auto* cookie = static_cast<Cookie*>(c);
  if (cookie->held_back) {
    // The part is to get the rows as compressed: more of them would be lost.
    note_failure(*cookie, EBADF);
    return 0;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(cookie->fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      note_failure(*cookie, n < 0 ? errno : ENOSPC);
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  if (cookie->record) cookie->record->bytes.fetch_add(size, std::memory_order_relaxed);
  // After the end, this spoils the rows: the file no longer holds only what was compressed.
  if (cookie->rows) cookie->packer->feed(cookie->rows, buf, size);
  return static_cast<ssize_t>(size);
}

int cookie_seek(void* c, off64_t* offset, int whence) {
  auto* cookie = static_cast<Cookie*>(c);
  const off64_t at = ::lseek64(cookie->fd, *offset, whence);
  if (at < 0) return -1;
  if (at == 0 && cookie->checker) cookie->checker->restart(cookie->part);
  if (at == 0) end_rows(*cookie);
  *offset = at;
  return 0;
}

int cookie_close(void* c) {
  auto* cookie = static_cast<Cookie*>(c);
  if (cookie->checker) cookie->checker->end(cookie->part);
  const int rc = ::close(cookie->fd);
  delete cookie;
  return rc;
}

// Larger than stdio's 4 KB: a 50 MB sheet goes out in a tenth of the system calls.
constexpr std::size_t BUFFER = 64 * 1024;

}  // namespace

BookScope::BookScope(std::shared_ptr<FileRecord> record, std::string rows_entry)
    : previous_(std::exchange(current_record, std::move(record))),
      previous_entry_(std::exchange(current_rows_entry, std::move(rows_entry))) {}

BookScope::~BookScope() {
  current_record = std::move(previous_);
  current_rows_entry = std::move(previous_entry_);
}

void divert_part_reads(PartTap* tap) {
  part_tap = tap;
}

const PackedRows* packed_rows(const std::string& entry) {
  if (!current_record || !current_record->packer) return nullptr;
  return current_record->packer->finish(entry);
}

int nameless_file(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
    return fd;
  }
  std::string name = folder + "/.form26as-XXXXXX";
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

}  // namespace form26as

// Takes the place of libxlsxwriter's own lxw_tmpfile (the library calls it for every temporary
// file, through its procedure linkage table, so the program's definition wins). tmpdir is the
// folder given in the workbook's options: open_book gives the output's folder.
extern "C" __attribute__((visibility("default"))) FILE* lxw_tmpfile(char* tmpdir) {
  using namespace form26as;
  const int fd = nameless_file(tmpdir ? tmpdir : ".");
  if (fd < 0) {
    if (current_record) {
      int none = 0;
      current_record->first_error.compare_exchange_strong(none, errno);
    }
    return nullptr;
  }
  if (current_record) current_record->files.fetch_add(1, std::memory_order_relaxed);
  auto* cookie = new (std::nothrow) Cookie{fd, current_record, nullptr, -1, nullptr, nullptr};
  if (cookie && current_record && current_record->checker) {
    cookie->checker = current_record->checker;
    cookie->part = cookie->checker->start();
  }
  if (cookie && current_record && current_record->packer && !current_rows_entry.empty()) {
    try {
      cookie->rows = current_record->packer->start(current_rows_entry);
      cookie->packer = current_record->packer;
    } catch (const std::bad_alloc&) {
      // The rows are then packed by the library at close, as any other part.
    }
    current_rows_entry.clear();
  }
  if (!cookie) {
    ::close(fd);
    return nullptr;
  }
  const cookie_io_functions_t io{cookie_read, cookie_write, cookie_seek, cookie_close};
  FILE* file = ::fopencookie(cookie, "w+", io);
  if (!file) {
    ::close(fd);
    delete cookie;
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IOFBF, BUFFER);
  return file;
}
