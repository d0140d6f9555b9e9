// A bounded queue from feeding threads to one working thread.
//
// Each side wakes the other only when the other may be waiting: the worker when the queue was
// empty, the feeders when one of them waits for room. Waking a thread for every item cost more than
// the work on small items, so feeders gather bytes into blocks before they push them. Nothing here
// throws but std::bad_alloc (and what T's moves throw).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace form26as {

template <class T>
class HandOver {
 public:
  explicit HandOver(std::size_t limit) : limit_(limit) {}

  // Adds item after the others, waiting while `limit` items wait. Gives false, and drops item,
  // once close() was called.
  bool push(T&& item) {
    bool idle = false;
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      room_.wait(lock, [this] { return closed_ || queue_.size() < limit_; });
      --waiting_;
      if (closed_) return false;
      idle = queue_.empty();  // only then can the worker be waiting
      queue_.push_back(std::move(item));
    }
    if (idle) work_.notify_one();
    return true;
  }

  // Adds last after the others without waiting for room, and refuses every later push: the
  // worker takes it once it has taken those before it.
  void close(T&& last) {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      queue_.push_back(std::move(last));
    }
    work_.notify_all();
    room_.notify_all();
  }

  // The oldest item, waiting while there is none.
  T pop() {
    T item;
    bool waiting = false;
    {
      std::unique_lock lock(mutex_);
      work_.wait(lock, [this] { return !queue_.empty(); });
      waiting = waiting_ > 0;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // Every feeder waiting looks again: with several, waking one could leave another waiting
    // while there is room.
    if (waiting) room_.notify_all();
    return item;
  }

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable work_;  // the queue is no longer empty
  std::condition_variable room_;  // the queue is no longer full, or closed
  std::deque<T> queue_;
  int waiting_ = 0;  // feeders waiting for room
  bool closed_ = false;
};

}  // namespace form26as
