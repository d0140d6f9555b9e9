#include "workbook/rows_packer.h"

#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "workbook/book_files.h"
#include "workbook/xml_scan.h"

namespace form26as {

namespace {

// Bytes gathered before they go to the thread, and blocks waiting for it before a feeder waits.
constexpr std::size_t BLOCK = 128 * 1024;
constexpr std::size_t MAX_QUEUED = 4;
// Compressed bytes gathered before they are written to the file.
constexpr std::size_t OUT_BLOCK = 64 * 1024;

// ISA-L's level for the rows, and the memory it works in (its default for the level).
constexpr std::uint32_t ROWS_LEVEL = 1;
constexpr std::uint32_t ROWS_LEVEL_MEMORY = ISAL_DEF_LVL1_DEFAULT;

// ISA-L's compressor with its memory, made for each deflate stream of the rows: a raw deflate
// stream (no header), as zip entries hold it.
struct Compressor {
  isal_zstream z{};
  std::unique_ptr<std::uint8_t[]> memory{new std::uint8_t[ROWS_LEVEL_MEMORY]};
  Compressor() {
    isal_deflate_init(&z);
    z.level = ROWS_LEVEL;
    z.level_buf = memory.get();
    z.level_buf_size = ROWS_LEVEL_MEMORY;
    z.gzip_flag = IGZIP_DEFLATE;
  }
};

std::atomic<bool> zip_calls_seen{false};

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool zip_calls_taken_over() {
  return zip_calls_seen.load(std::memory_order_acquire);
}

void note_zip_calls_taken_over() {
  zip_calls_seen.store(true, std::memory_order_release);
}

struct RowsPacker::Rows {
  // The feeder's side.
  std::string pending;
  bool ended = false;
  bool end_posted = false;
  // Fed after the end, or bytes lost on the way for want of memory: the compressed rows are not
  // the file's.
  std::atomic<bool> unusable{false};
  // The thread's side.
  std::unique_ptr<Compressor> compressor;  // while a deflate stream is under way
  int fd = -1;
  std::string out;
  XmlScan scan = start_rows_scan();
  bool spoiled = false;
  PackedRows result;
  bool done = false;        // under the packer's mutex_: the end is compressed
  bool held_given = false;  // under the packer's mutex_: finish() gave them, held back

  Rows() = default;
  ~Rows() {
    if (fd >= 0) ::close(fd);
  }
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;

  void spoil() {
    spoiled = true;
    compressor.reset();
    out.clear();
  }

  // Writes what the compressor gives for its input and `flush` into the file, through out: all
  // of the input, and for SYNC_FLUSH everything before a byte boundary.
  void compress(std::uint16_t flush) {
    isal_zstream& z = compressor->z;
    z.flush = flush;
    std::uint8_t buffer[OUT_BLOCK];
    do {
      const std::uint32_t in_before = z.avail_in;
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      if (isal_deflate(&z) != COMP_OK) return spoil();
      // Neither input taken nor output given would never end: treated as the compressor's error.
      if (z.avail_in == in_before && z.avail_out == sizeof buffer && in_before > 0) return spoil();
      out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - z.avail_out);
      if (out.size() >= OUT_BLOCK && !drain()) return;
    } while (z.avail_in > 0 || z.avail_out == 0);
  }

  bool drain() {
    if (!write_all(fd, out.data(), out.size())) {
      spoil();
      return false;
    }
    result.packed += out.size();
    out.clear();
    return true;
  }

  void take(const std::string& bytes, const std::string& folder) {
    if (spoiled) return;
    if (fd < 0 && (fd = nameless_file(folder)) < 0) return spoil();
    if (!compressor) compressor = std::make_unique<Compressor>();
    result.crc = libdeflate_crc32(result.crc, bytes.data(), bytes.size());
    result.size += bytes.size();
    scan_xml(scan, bytes.data(), bytes.size());
    compressor->z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(bytes.data()));
    compressor->z.avail_in = static_cast<std::uint32_t>(bytes.size());
    compress(NO_FLUSH);
  }

  // Ends the deflate stream under way on a byte boundary, with a block that is not the last.
  void cut() {
    if (spoiled || !compressor) return;
    compressor->z.next_in = nullptr;
    compressor->z.avail_in = 0;
    compress(SYNC_FLUSH);
    compressor.reset();
    if (!spoiled && !out.empty()) drain();
  }
};

RowsPacker::RowsPacker(std::string folder)
    : folder_(std::move(folder)), queue_(MAX_QUEUED), thread_([this] { run(); }) {}

RowsPacker::~RowsPacker() {
  queue_.close(Message{Message::Kind::stop, nullptr, {}});
  thread_.join();
}

std::shared_ptr<RowsPacker::Rows> RowsPacker::start(const std::string& entry) {
  auto rows = std::make_shared<Rows>();
  std::lock_guard lock(mutex_);
  by_entry_[entry] = rows;
  return rows;
}

void RowsPacker::flush(const std::shared_ptr<Rows>& rows) {
  if (rows->pending.empty()) return;
  queue_.push(Message{Message::Kind::data, rows, std::move(rows->pending)});
  rows->pending = std::string();
}

// feed, pause and end are called from the C library's file calls: they throw nothing, and a
// failure only makes the rows unusable (the library then packs them from its file).
void RowsPacker::feed(const std::shared_ptr<Rows>& rows, const char* data, std::size_t size) {
  if (size == 0 || rows->unusable) return;
  if (rows->ended) {
    rows->unusable = true;
    return;
  }
  try {
    rows->pending.append(data, size);
    if (rows->pending.size() >= BLOCK) flush(rows);
  } catch (...) {
    rows->unusable = true;
  }
}

void RowsPacker::pause(const std::string& entry) {
  std::shared_ptr<Rows> rows;
  {
    std::lock_guard lock(mutex_);
    auto it = by_entry_.find(entry);
    if (it == by_entry_.end()) return;
    rows = it->second;
  }
  if (rows->ended || rows->unusable) return;
  try {
    flush(rows);
    queue_.push(Message{Message::Kind::pause, rows, {}});
  } catch (...) {
    rows->unusable = true;
  }
}

void RowsPacker::end(const std::shared_ptr<Rows>& rows) {
  if (rows->ended) return;
  rows->ended = true;
  try {
    flush(rows);
    queue_.push(Message{Message::Kind::end, rows, {}});
    rows->end_posted = true;
  } catch (...) {
    rows->unusable = true;
  }
}

bool RowsPacker::hold_back(const std::shared_ptr<Rows>& rows) {
  if (!zip_calls_taken_over()) return false;
  end(rows);
  if (!rows->end_posted) return false;
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [&rows] { return rows->done; });
  if (rows->spoiled || rows->unusable || rows->result.size == 0 || !rows->result.scanned)
    return false;
  rows->result.held_back = true;
  ++held_;
  return true;
}

void RowsPacker::discard(int fd) {
  bool posted = false;
  try {
    posted = queue_.push(Message{Message::Kind::discard, nullptr, {}, fd});
  } catch (...) {
  }
  if (!posted) ::close(fd);
}

const PackedRows* RowsPacker::finish(const std::string& entry) {
  std::shared_ptr<Rows> rows;
  {
    std::lock_guard lock(mutex_);
    auto it = by_entry_.find(entry);
    if (it == by_entry_.end()) return nullptr;
    rows = it->second;
  }
  end(rows);
  if (!rows->end_posted) return nullptr;  // the thread would never be done with them
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [&rows] { return rows->done; });
  // Rows held back were whole when they were; nothing has fed them since (the file refuses).
  if (!rows->result.held_back && (rows->spoiled || rows->unusable || rows->result.size == 0))
    return nullptr;
  rows->result.fd = rows->fd;
  ++given_;
  if (rows->result.held_back && !rows->held_given) {
    rows->held_given = true;
    ++held_given_;
  }
  return &rows->result;
}

void RowsPacker::run() {
  for (;;) {
    Message message = queue_.pop();
    if (message.kind == Message::Kind::stop) return;
    if (message.kind == Message::Kind::discard) {
      while (::ftruncate(message.fd, 0) != 0 && errno == EINTR) {
      }
      ::close(message.fd);
      continue;
    }
    Rows& rows = *message.rows;
    switch (message.kind) {
      case Message::Kind::data:
        try {
          rows.take(message.bytes, folder_);
        } catch (const std::bad_alloc&) {
          rows.spoil();
        }
        break;
      case Message::Kind::pause:
        rows.cut();
        break;
      case Message::Kind::end: {
        rows.cut();
        rows.result.scanned = at_rows_place(rows.scan);
        {
          std::lock_guard lock(mutex_);
          rows.done = true;
        }
        ended_.notify_all();
        break;
      }
      case Message::Kind::discard:  // taken above
      case Message::Kind::stop:
        return;
    }
  }
}

}  // namespace form26as
