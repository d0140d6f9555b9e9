// Runs in the background without widgets: the worker's one result and its wipe of the password,
// and the run controller's polling, page progress and password retries. No QApplication here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

#include "conversion/failures.h"
#include "window/run_controller.h"
#include "window/worker.h"

namespace form26as {
namespace {

using State = RunPoll::State;

const std::string PASSWORD = "01041990";  // short: held inside the string, not on the heap

// Whether the password's characters are still anywhere in the bytes of holder, which may hold a
// string that has since been destroyed (its inline buffer stays behind).
bool still_holds_password(const std::optional<std::string>& holder) {
  std::string_view bytes(reinterpret_cast<const char*>(&holder), sizeof holder);
  return bytes.find(PASSWORD) != std::string_view::npos;
}

ConversionResult one_row_result() {
  ConversionResult r;
  r.meta = {{"PAN", "AAAPL1234C"}};
  r.rows = {{"I", "Tax Deducted at Source", std::int64_t{2}, 4, 17000.0, "Credit"}};
  r.credit = 17000.0;
  return r;
}

struct DiskFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What the conversion was given, call by call (written on worker threads).
struct Calls {
  std::mutex mutex;
  std::vector<std::string> paths;  // "in -> out"
  std::vector<std::optional<std::string>> passwords;
  void add(const std::string& in, const std::string& out, const std::optional<std::string>& pw) {
    std::lock_guard lock(mutex);
    paths.push_back(in + " -> " + out);
    passwords.push_back(pw);
  }
};

// Polls until the run is over; every state seen on the way is kept in seen.
RunPoll finish(RunController& runs, std::vector<State>* seen = nullptr) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < until) {
    RunPoll found = runs.poll();
    if (seen) seen->push_back(found.state);
    if (found.state == State::done || found.state == State::failed) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "the run did not end";
  return {};
}

// Whether the worker thread has let go of the run within a few seconds (it reports its result
// a moment before it is done).
bool idle_soon(const RunController& runs) {
  for (int i = 0; i < 5000 && runs.busy(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !runs.busy();
}

TEST(Worker, EachEndingIsOneResultAndThePasswordIsWiped) {
  using Kind = WorkerResult::Kind;
  struct Case {
    const char* name;
    std::function<void()> fail;  // nothing: the conversion succeeds
    Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"success", nullptr, Kind::ok, ""},
      {"wrong password", [] { throw WrongPassword("s.pdf: not accepted"); }, Kind::wrong_password,
       "WrongPassword: s.pdf: not accepted"},
      {"password required", [] { throw PasswordRequired("s.pdf is locked"); },
       Kind::password_required, "PasswordRequired: s.pdf is locked"},
      {"other failure", [] { throw DiskFull("no space left"); }, Kind::err,
       "DiskFull: no space left"},
      {"not an exception", [] { throw 42; }, Kind::err,
       "UnknownError: the conversion stopped with an unknown failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkQueue queue;
    queue.running = 1;
    std::optional<std::string> given;
    ConvertFn convert = [&](const std::string&, const std::string&,
                            const std::optional<std::string>& password, const Progress& progress) {
      given = password;
      progress(3, 7);
      if (c.fail) c.fail();
      return one_row_result();
    };
    std::optional<std::string> password = PASSWORD;
    run_worker(queue, convert, "/in/s.pdf", "/out/s.xlsx", password);

    EXPECT_EQ(given, PASSWORD);
    EXPECT_FALSE(password.has_value());
    EXPECT_FALSE(still_holds_password(password));
    EXPECT_EQ(queue.running.load(), 0);
    EXPECT_EQ(progress_get(queue), std::make_pair(3, 7));
    std::optional<WorkerResult> result = queue_take(queue);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(queue_take(queue).has_value());  // exactly one
    EXPECT_EQ(result->kind, c.kind);
    EXPECT_EQ(result->text, c.text);
    if (c.kind == Kind::ok) {
      EXPECT_EQ(result->out_path, "/out/s.xlsx");
      EXPECT_EQ(result->result.credit, 17000.0);
      EXPECT_EQ(result->result.rows.size(), 1u);
    }
  }
}

TEST(RunController, StartWipesTheCallersPassword) {
  Calls calls;
  RunController runs(
      [&](const std::string& in, const std::string& out, const std::optional<std::string>& pw,
          const Progress&) {
        calls.add(in, out, pw);
        return one_row_result();
      },
      [](bool) { return std::nullopt; });
  std::optional<std::string> password = PASSWORD;
  EXPECT_EQ(runs.start("/in/s.pdf", "/out/s.xlsx", password), std::nullopt);
  EXPECT_FALSE(password.has_value());
  EXPECT_FALSE(still_holds_password(password));
  RunPoll found = finish(runs);
  EXPECT_EQ(found.state, State::done);
  std::lock_guard lock(calls.mutex);
  ASSERT_EQ(calls.passwords.size(), 1u);
  EXPECT_EQ(calls.passwords[0], PASSWORD);  // the worker had its own copy
}

TEST(RunController, PasswordRetries) {
  const std::string WRONG = "12345678";
  struct Case {
    const char* name;
    bool pdf;                                         // false: the file is no PDF at all
    std::vector<std::optional<std::string>> answers;  // none: the statement is not locked
    std::vector<bool> prompts;                        // the "again" flag of each prompt
    const char* failure;                              // nullptr: the run succeeds
  };
  const Case cases[] = {
      {"no password needed", true, {}, {}, nullptr},
      {"right at once", true, {PASSWORD}, {false}, nullptr},
      {"wrong, empty, then right", true, {WRONG, "", PASSWORD}, {false, true, true}, nullptr},
      {"cancelled", true, {std::nullopt}, {false}, "PasswordRequired: s.pdf needs a password"},
      {"wrong then cancelled",
       true,
       {WRONG, std::nullopt},
       {false, true},
       "WrongPassword: the password for s.pdf was not accepted"},
      {"not a PDF: nobody is asked", false, {}, {}, "NotAPdf: s.pdf is not a PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool locked = !c.answers.empty();
    Calls calls;
    std::deque<std::optional<std::string>> answers(c.answers.begin(), c.answers.end());
    std::vector<bool> prompts;
    RunController runs(
        [&](const std::string& in, const std::string& out, const std::optional<std::string>& pw,
            const Progress&) {
          calls.add(in, out, pw);
          if (!c.pdf) throw NotAPdf("s.pdf is not a PDF");
          if (locked && !pw) throw PasswordRequired("s.pdf needs a password");
          if (locked && *pw != PASSWORD)
            throw WrongPassword("the password for s.pdf was not accepted");
          return one_row_result();
        },
        [&](bool again) {
          prompts.push_back(again);
          if (answers.empty()) return std::optional<std::string>();  // asked once too often
          std::optional<std::string> answer = answers.front();
          answers.pop_front();
          return answer;
        });
    ASSERT_EQ(runs.start("/in/s.pdf", "/out/s.xlsx"), std::nullopt);
    std::vector<State> seen;
    RunPoll found = finish(runs, &seen);

    EXPECT_EQ(prompts, c.prompts);
    std::size_t given = std::count_if(c.answers.begin(), c.answers.end(),
                                      [](const auto& a) { return a.has_value(); });
    EXPECT_EQ(std::count(seen.begin(), seen.end(), State::retrying), given);
    {
      std::lock_guard lock(calls.mutex);
      // One run without a password, then one per answer given, all on the same paths.
      ASSERT_EQ(calls.passwords.size(), 1 + given);
      EXPECT_EQ(calls.passwords[0], std::nullopt);
      std::size_t run = 1;
      for (const auto& answer : c.answers) {
        if (answer) {
          EXPECT_EQ(calls.passwords[run++], answer);
        }
      }
      for (const std::string& paths : calls.paths) EXPECT_EQ(paths, "/in/s.pdf -> /out/s.xlsx");
    }
    if (c.failure) {
      EXPECT_EQ(found.state, State::failed);
      EXPECT_EQ(found.failure, c.failure);
    } else {
      EXPECT_EQ(found.state, State::done);
      EXPECT_EQ(found.out_path, "/out/s.xlsx");
      EXPECT_EQ(found.result.rows.size(), 1u);
    }
    EXPECT_EQ(found.failure.find(PASSWORD), std::string::npos);
    EXPECT_TRUE(idle_soon(runs));
  }
}

// A conversion that reports progress when given some, then waits until the test lets it go.
struct Held {
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
  ConvertFn convert(std::optional<std::pair<int, int>> progress) {
    return [gate = released, progress](const std::string&, const std::string&,
                                       const std::optional<std::string>&, const Progress& report) {
      if (progress) report(progress->first, progress->second);
      gate.wait();
      return one_row_result();
    };
  }
};

// Polls until the worker's progress shows (or a second has passed).
RunPoll waiting_at(RunController& runs, std::pair<int, int> progress) {
  RunPoll found;
  for (int i = 0; i < 1000; ++i) {
    found = runs.poll();
    if (found.state != State::waiting ||
        std::make_pair(found.pages_read, found.page_count) == progress)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return found;
}

TEST(RunController, ProgressWhileBusyAndOneOutcomePerRun) {
  Held first, second;
  ConvertFn first_run = first.convert(std::make_pair(120, 2000));
  ConvertFn second_run = second.convert(std::nullopt);
  std::atomic<int> started{0};
  RunController runs(
      [&](const std::string& in, const std::string& out, const std::optional<std::string>& pw,
          const Progress& progress) {
        return (started++ == 0 ? first_run : second_run)(in, out, pw, progress);
      },
      [](bool) { return std::nullopt; });
  ASSERT_EQ(runs.start("/in/big.pdf", "/out/big.xlsx"), std::nullopt);
  RunPoll found = waiting_at(runs, {120, 2000});
  EXPECT_EQ(found.state, State::waiting);
  EXPECT_EQ(found.pages_read, 120);
  EXPECT_EQ(found.page_count, 2000);
  EXPECT_TRUE(runs.busy());
  first.release.set_value();
  EXPECT_EQ(finish(runs).state, State::done);
  EXPECT_TRUE(idle_soon(runs));
  EXPECT_EQ(runs.poll().state, State::waiting);  // the outcome came once

  // The next run starts from no progress, not from where the last one ended.
  ASSERT_EQ(runs.start("/in/small.pdf", "/out/small.xlsx"), std::nullopt);
  found = runs.poll();
  EXPECT_EQ(found.state, State::waiting);
  EXPECT_EQ(std::make_pair(found.pages_read, found.page_count), std::make_pair(0, 0));
  second.release.set_value();
  EXPECT_EQ(finish(runs).state, State::done);
}

}  // namespace
}  // namespace form26as
