// What one page may cost before its read is stopped, and the watchdog thread that stops a page
// whose content runs on without drawing anything. Both stop MuPDF through the page's fz_cookie:
// MuPDF 1.21 checks cookie->abort between content-stream operators and counts the tokens it has
// run (operators and their operands) in cookie->progress, starting from zero again at each stream
// it begins (the page's contents, then each form it draws).
#pragma once

extern "C" {
#include <mupdf/fitz.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace form26as::pdf {

// What one page may draw: device calls (paths, texts, clips, images, shadings) plus the rulings
// and characters collected. A statement page draws a few thousand; a page past this is a drawing
// bomb (forms that draw each other over and over, millions of tiny lines) and is stopped there.
// Measured: 1,000,000 tiny rulings read in 1.0 s (117 MB), 1,000,000 characters in 0.5 s (74 MB).
inline constexpr std::size_t MAX_PAGE_ITEMS = 2'000'000;

// Content-stream tokens (operators and their operands) one page may run. Measured: the generated
// statements' pages run 6,000 to 17,000, the fullest page of the multipage sample 53,000, a page
// of 1,000,000 tiny rulings 6,000,000; the drawing budget above stops any page before about
// 12,000,000 (2,000,000 rulings of six tokens). A page past this runs operators that may draw
// nothing at all (a compressed stream of 200,000,000 path operators never painted), which the
// drawing budget cannot see. MuPDF runs 15 to 60 million a second here (that stream's
// 600,000,000 took 10 to 43 s), so such a page stops within 1.5 s.
inline constexpr int MAX_PAGE_TOKENS = 20'000'000;

// How often the watchdog looks at the running page's token count.
inline constexpr std::chrono::milliseconds WATCH_INTERVAL{20};

// One page's spending against both budgets, and the cookie its run is given.
struct PageBudget {
  fz_cookie cookie{};
  // Device calls seen; over MAX_PAGE_ITEMS (with the items collected) the run is stopped
  // through the cookie and the page fails.
  std::size_t calls = 0;
  bool too_much = false;
  // Content-stream tokens run so far, taken from the cookie at each device call (MuPDF starts
  // its count again at each stream); over MAX_PAGE_TOKENS the run is stopped and the page fails.
  std::size_t tokens = 0;
  bool too_many_tokens = false;
  std::atomic<bool> watchdog_fired{false};  // the watchdog saw one stream alone run too many
};

// Whether the page, with `collected` rulings and characters so far, is still within
// MAX_PAGE_ITEMS; once it is not, asks MuPDF to stop the run.
bool within_budget(PageBudget& b, std::size_t collected) noexcept;

// Adds the tokens MuPDF has run since the last call to the page's total, and stops the run once
// the total is over MAX_PAGE_TOKENS. Runs before each device call: a form's clip to its bounding
// box comes just before MuPDF starts counting the form's stream from zero, so no count is lost.
void take_tokens(PageBudget& b) noexcept;

// Stops a page whose content runs on without calling the device, where the page's own checks
// never run: while a page runs, it looks at the cookie's token count every WATCH_INTERVAL and
// aborts the run once that count alone is past MAX_PAGE_TOKENS. It only reads the count; whether
// the page fails is decided by the page's own total, so it only makes a failure come sooner.
// One per open document; its thread starts with the first page watched and ends with it.
class Watchdog {
 public:
  Watchdog() = default;
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog();

  // Watches the run that uses cookie until unwatch(); fired is set when it aborts the run.
  void watch(fz_cookie* cookie, std::atomic<bool>* fired);
  void unwatch() noexcept;

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  fz_cookie* cookie_ = nullptr;
  std::atomic<bool>* fired_ = nullptr;
  bool quit_ = false;
  bool idle_ = false;  // waiting for a page, without a time limit
  std::thread thread_;
};

}  // namespace form26as::pdf
