// What a conversion run hands back to the window: one worker result on a small thread-safe FIFO,
// plus the page progress the window reads while the run lasts.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "conversion/convert.h"

namespace form26as {

// The one message a worker puts on the queue at the end of its run.
struct WorkerResult {
  enum class Kind { ok, err, password_required, wrong_password };
  Kind kind = Kind::err;
  ConversionResult result;  // ok
  std::string out_path;     // ok: the output path the worker was given
  std::string text;         // otherwise: "TypeName: message"
};

// Shared by the run controller and its workers (each worker holds it alive while it runs, so it
// may outlive the controller). Use it only through the functions below and the atomic members.
struct WorkQueue {
  std::mutex mutex;
  std::deque<WorkerResult> items;
  std::atomic<std::uint64_t> progress{0};  // pages read in the high half, page count in the low
  std::atomic<int> running{0};             // workers that have not finished
};

// Appends a result at the end. Any thread; throws std::bad_alloc at most.
void queue_put(WorkQueue& q, WorkerResult result);

// Takes the first result without waiting; nothing when the queue is empty. Any thread; throws
// nothing.
std::optional<WorkerResult> queue_take(WorkQueue& q);

// Records the page progress of the current run. Any thread; throws nothing. Both numbers are
// stored together, so a reader never sees one run's pages with another's count; a reader on
// another thread may see a value a moment late.
void progress_set(WorkQueue& q, int pages_read, int page_count);

// The page progress of the current run: (pages read, page count), (0, 0) before the first page
// (as long as the run was started with progress_set(q, 0, 0)). Any thread; throws nothing.
std::pair<int, int> progress_get(const WorkQueue& q);

}  // namespace form26as
