// The per-page drawing and token budgets and the watchdog thread. The watchdog reads progress and
// sets abort from its own thread, as MuPDF 1.21 allows for an fz_cookie (plain ints the drawing
// thread reads and updates as it goes); this side reaches them through std::atomic_ref.
#include "pdf/mupdf_budgets.h"

namespace form26as::pdf {

bool within_budget(PageBudget& b, std::size_t collected) noexcept {
  if (!b.too_much && b.calls + collected > MAX_PAGE_ITEMS) {
    b.too_much = true;
    std::atomic_ref<int>(b.cookie.abort).store(1);
  }
  return !b.too_much;
}

void take_tokens(PageBudget& b) noexcept {
  const int run = std::atomic_ref<int>(b.cookie.progress).exchange(0);
  if (run > 0) b.tokens += static_cast<std::size_t>(run);
  if (!b.too_many_tokens && b.tokens > static_cast<std::size_t>(MAX_PAGE_TOKENS)) {
    b.too_many_tokens = true;
    std::atomic_ref<int>(b.cookie.abort).store(1);
  }
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Watchdog::watch(fz_cookie* cookie, std::atomic<bool>* fired) {
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });  // the first page starts it
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    cookie_ = cookie;
    fired_ = fired;
    wake = idle_;
  }
  if (wake) changed_.notify_all();  // pages read back to back need no wake-up each
}

void Watchdog::unwatch() noexcept {
  std::lock_guard lock(mutex_);
  cookie_ = nullptr;
  fired_ = nullptr;
}

void Watchdog::run() {
  std::unique_lock lock(mutex_);
  while (!quit_) {
    if (cookie_ == nullptr) {
      idle_ = true;
      changed_.wait(lock);
      idle_ = false;
      continue;
    }
    changed_.wait_for(lock, WATCH_INTERVAL);
    if (cookie_ != nullptr && std::atomic_ref<int>(cookie_->progress).load() > MAX_PAGE_TOKENS) {
      fired_->store(true);
      std::atomic_ref<int>(cookie_->abort).store(1);
    }
  }
}

}  // namespace form26as::pdf
