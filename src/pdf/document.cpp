#include "pdf/document.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <variant>

#include "pdf/mupdf_layer.h"
#include "pdf/page_reader.h"

namespace form26as::pdf {
namespace {

// Draws and reads page `index`, and gives the drawing's buffers back to the session for the
// next page.
Page read_drawn_page(Session& session, int index) {
  PageDrawing drawing = draw_page(session, index);
  Page page = read_page(index, drawing);
  recycle_drawing(session, std::move(drawing));
  return page;
}

// Pages read ahead of the one being delivered, per reading thread.
constexpr int READ_AHEAD_PER_THREAD = 2;
// Reading threads at most, whatever is asked: each holds a MuPDF context and the open document.
constexpr int MAX_THREADS = 16;

using PageResult = std::variant<Page, std::exception_ptr>;

// Shared state of a parallel read: which page to read next, and the pages read but not yet
// delivered (at most `window` of them ahead of the next delivery).
struct Pipeline {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  int window = 0;
  int next_to_claim = 0;
  int next_to_deliver = 0;
  bool stop = false;
  std::map<int, PageResult> ready;
};

void read_pages(Pipeline& p, Session& session) {
  for (;;) {
    int index = 0;
    {
      std::unique_lock lock(p.mutex);
      p.changed.wait(lock, [&] {
        return p.stop || p.next_to_claim >= p.count ||
               p.next_to_claim < p.next_to_deliver + p.window;
      });
      if (p.stop || p.next_to_claim >= p.count) return;
      index = p.next_to_claim++;
    }
    PageResult result;
    try {
      result = read_drawn_page(session, index);
    } catch (...) {
      result = std::current_exception();
    }
    {
      std::lock_guard lock(p.mutex);
      p.ready.emplace(index, std::move(result));
    }
    p.changed.notify_all();
  }
}

// The reading threads; stopping and joining them on every exit.
struct Readers {
  Pipeline& pipeline;
  std::vector<std::thread> threads;
  ~Readers() {
    {
      std::lock_guard lock(pipeline.mutex);
      pipeline.stop = true;
    }
    pipeline.changed.notify_all();
    for (std::thread& t : threads) t.join();
  }
};

void for_each_page_parallel(const std::string& path, const ReadOptions& options, SessionPtr first,
                            int count, int threads,
                            const std::function<void(Page&& page, int page_count)>& on_page) {
  Pipeline p;
  p.count = count;
  p.window = threads * READ_AHEAD_PER_THREAD;
  Readers readers{p, {}};
  readers.threads.emplace_back([&p, session = first.get()] { read_pages(p, *session); });
  for (int t = 1; t < threads; ++t) {
    readers.threads.emplace_back([&p, &path, &options] {
      SessionPtr own;
      try {
        own = open_session(path, options.password);
      } catch (...) {
        return;  // the first reader has the document open and reads on alone
      }
      read_pages(p, *own);
    });
  }
  for (int index = 0; index < count; ++index) {
    PageResult result;
    {
      std::unique_lock lock(p.mutex);
      p.changed.wait(lock, [&] { return p.ready.count(index) != 0; });
      auto node = p.ready.extract(index);
      result = std::move(node.mapped());
      p.next_to_deliver = index + 1;
    }
    p.changed.notify_all();
    if (auto* error = std::get_if<std::exception_ptr>(&result)) std::rethrow_exception(*error);
    on_page(std::move(std::get<Page>(result)), count);
  }
}

int counted_pages(Session& session, const std::string& path) {
  const int count = session_page_count(session);
  if (count <= 0) throw NoPages(FailureReason::no_pages, display_name(path));
  return count;
}

}  // namespace

void for_each_page(const std::string& path, const ReadOptions& options,
                   const std::function<void(Page&& page, int page_count)>& on_page) {
  SessionPtr session = open_session(path, options.password);
  const int count = counted_pages(*session, path);
  const int threads = std::clamp(options.threads, 1, std::min(count, MAX_THREADS));
  if (threads == 1) {
    for (int index = 0; index < count; ++index) on_page(read_drawn_page(*session, index), count);
    return;
  }
  for_each_page_parallel(path, options, std::move(session), count, threads, on_page);
}

}  // namespace form26as::pdf
