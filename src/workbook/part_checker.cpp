#include "workbook/part_checker.h"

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
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t size = 0;

  void take(const std::string& bytes) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
    size += bytes.size();
    try {
      scan_xml(scan, bytes.data(), bytes.size());
    } catch (const std::bad_alloc&) {
      // Not vouched for: verify_book parses the part, in blocks, once the packing is done.
      scan.why_not = "out of memory for the scan";
    }
  }
};

PartChecker::PartChecker() : thread_([this] { run(); }) {}

PartChecker::~PartChecker() {
  if (thread_.joinable()) stop_and_join();
}

void PartChecker::stop_and_join() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.push_back(Message{Message::Kind::stop, -1, {}});
  }
  work_.notify_all();
  room_.notify_all();
  thread_.join();
}

int PartChecker::start() {
  return next_part_++;
}

void PartChecker::post(Message&& message) {
  bool idle = false;
  {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return stopping_ || queue_.size() < MAX_QUEUED; });
    if (stopping_) return;  // a part closed after finish(): too late to count
    idle = queue_.empty();  // only then can the thread be waiting for work
    queue_.push_back(std::move(message));
  }
  if (idle) work_.notify_one();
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
  std::lock_guard lock(mutex_);
  return std::move(done_);
}

void PartChecker::run() {
  for (;;) {
    Message message;
    {
      bool was_full = false;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [this] { return !queue_.empty(); });
        was_full = queue_.size() >= MAX_QUEUED;  // only then can the feeder be waiting for room
        message = std::move(queue_.front());
        queue_.pop_front();
      }
      if (was_full) room_.notify_one();
    }
    if (message.kind == Message::Kind::stop) return;
    const auto index = static_cast<std::size_t>(message.part);
    if (streams_.size() <= index) streams_.resize(index + 1);
    if (!streams_[index]) streams_[index] = std::make_unique<Stream>();
    Stream& stream = *streams_[index];
    switch (message.kind) {
      case Message::Kind::data:
        stream.take(message.bytes);
        break;
      case Message::Kind::restart:
        stream = Stream();
        break;
      case Message::Kind::end: {
        const bool vouched = vouch_xml(stream.scan);
        CheckedPart part{static_cast<std::uint32_t>(stream.crc), stream.size, vouched,
                         vouched ? std::string() : stream.scan.why_not};
        streams_[index].reset();  // its scan's memory goes now, not at the end
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(part));
        break;
      }
      case Message::Kind::stop:
        return;
    }
  }
}

}  // namespace form26as
