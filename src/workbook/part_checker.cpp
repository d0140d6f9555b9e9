#include "workbook/part_checker.h"

#include <libdeflate.h>
#include <zlib.h>

#include <new>
#include <utility>

#include "workbook/xml_scan.h"

namespace form26as {

namespace {

// The library reads its files back in pieces of some kilobytes; they are gathered into blocks
// of this size before they go to the thread, as waking the thread for every piece cost more than
// scanning it.
constexpr std::size_t BLOCK = 128 * 1024;
// Blocks waiting for the thread before feed() waits.
constexpr std::size_t MAX_QUEUED = 2;

}  // namespace

struct PartChecker::Stream {
  XmlScan scan;
  std::uint32_t crc = 0;  // CRC-32 of no bytes
  std::uint64_t size = 0;

  void skip(const Message& rows) {
    if (!rows.scanned || !at_rows_place(scan)) {
      if (!scan.why_not) scan.why_not = "rows not scanned";
    }
    crc = static_cast<std::uint32_t>(
        crc32_combine64(crc, rows.crc, static_cast<z_off64_t>(rows.skipped)));
    size += rows.skipped;
  }

  void take(const std::string& bytes) {
    // libdeflate's CRC-32 (zip's) is several times faster than zlib's.
    crc = libdeflate_crc32(crc, bytes.data(), bytes.size());
    size += bytes.size();
    try {
      scan_xml(scan, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
      // Not vouched for: verify_book parses the part, in blocks, once the packing is done.
      scan.why_not = "out of memory for the scan";
    }
  }
};

PartChecker::PartChecker() : queue_(MAX_QUEUED), thread_([this] { run(); }) {}

PartChecker::~PartChecker() {
  if (thread_.joinable()) stop_and_join();
}

void PartChecker::stop_and_join() {
  queue_.close(Message{Message::Kind::stop, -1, {}});
  thread_.join();
}

int PartChecker::start() {
  return next_part_++;
}

void PartChecker::post(Message&& message) {
  // Refused after finish(): a part closed then is too late to count.
  queue_.push(std::move(message));
}

void PartChecker::flush() {
  if (pending_.bytes.empty()) return;
  post(std::move(pending_));
  pending_ = Message{};
}

void PartChecker::feed(int part, const char* data, std::size_t size) {
  if (size == 0) return;
  if (pending_.part != part) flush();
  pending_.part = part;
  pending_.bytes.append(data, size);
  if (pending_.bytes.size() >= BLOCK) flush();
}

void PartChecker::skip(int part, std::uint64_t size, std::uint32_t crc, bool scanned) {
  flush();
  Message rows{Message::Kind::skip, part, {}};
  rows.skipped = size;
  rows.crc = crc;
  rows.scanned = scanned;
  post(std::move(rows));
}

void PartChecker::restart(int part) {
  flush();
  post(Message{Message::Kind::restart, part, {}});
}

void PartChecker::end(int part) {
  flush();
  post(Message{Message::Kind::end, part, {}});
}

std::vector<CheckedPart> PartChecker::finish() {
  flush();
  stop_and_join();
  std::lock_guard lock(done_mutex_);
  return std::move(done_);
}

void PartChecker::run() {
  for (;;) {
    Message message = queue_.pop();
    if (message.kind == Message::Kind::stop) return;
    const auto index = static_cast<std::size_t>(message.part);
    if (streams_.size() <= index) streams_.resize(index + 1);
    if (!streams_[index]) streams_[index] = std::make_unique<Stream>();
    Stream& stream = *streams_[index];
    switch (message.kind) {
      case Message::Kind::data:
        stream.take(message.bytes);
        break;
      case Message::Kind::skip:
        stream.skip(message);
        break;
      case Message::Kind::restart:
        stream = Stream();
        break;
      case Message::Kind::end: {
        const bool vouched = vouch_xml(stream.scan);
        CheckedPart part{stream.crc, stream.size, vouched,
                         vouched ? std::string() : stream.scan.why_not};
        streams_[index].reset();  // its scan's memory goes now, not at the end
        std::lock_guard lock(done_mutex_);
        done_.push_back(std::move(part));
        break;
      }
      case Message::Kind::stop:
        return;
    }
  }
}

}  // namespace form26as
