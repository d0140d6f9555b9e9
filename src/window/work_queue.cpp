/*
 * Passes results between threads under a mutex, and page progress through one atomic number that
 * needs no lock.
 */
#include "window/work_queue.h"

#include <cstring>

namespace form26as {

void queue_put(WorkQueue& q, WorkerResult result) {
  std::lock_guard lock(q.mutex);
  q.items.push_back(std::move(result));
}

std::optional<WorkerResult> queue_take(WorkQueue& q) {
  std::lock_guard lock(q.mutex);
  if (q.items.empty()) return std::nullopt;
  // Moved out before pop_front destroys the element.
  WorkerResult first = std::move(q.items.front());
  q.items.pop_front();
  return first;
}

void progress_set(WorkQueue& q, int pages_read, int page_count) {
  // The inner cast to 32 bits stops a negative count from spreading its sign into the upper half.
  // Pages 3 of 12 become 0x000000030000000C.
  auto packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(pages_read)) << 32) |
                static_cast<std::uint32_t>(page_count);
  q.progress.store(packed, std::memory_order_relaxed);
}

std::pair<int, int> progress_get(const WorkQueue& q) {
  std::uint64_t packed = q.progress.load(std::memory_order_relaxed);
  return {static_cast<int>(static_cast<std::uint32_t>(packed >> 32)),
          static_cast<int>(static_cast<std::uint32_t>(packed & 0xFFFFFFFFu))};
}

}  // namespace form26as
