/*
 * Hands each conversion to a detached thread and reads its outcome back through a WorkQueue that
 * both sides hold by shared_ptr. start stores the paths, resets the progress and launches the
 * thread. poll takes a result if there is one and, when a password is wanted, calls start again
 * with the stored paths.
 */
#include "window/run_controller.h"

#include <exception>
#include <thread>
#include <tuple>
#include <utility>

#include "conversion/failures.h"
#include "conversion/texts.h"

namespace form26as {

RunController::RunController(ConvertFn convert, AskPasswordFn ask_password)
    : convert_(std::move(convert)),
      ask_password_(std::move(ask_password)),
      queue_(std::make_shared<WorkQueue>()) {}

std::optional<std::string> RunController::start(std::string inp, std::string out) {
  std::optional<std::string> no_password;
  return start(std::move(inp), std::move(out), no_password);
}

std::optional<std::string> RunController::start(std::string inp, std::string out,
                                                std::optional<std::string>& password) {
  // The password lives in one place on the heap, shared with the worker, which wipes it when
  // the conversion returns; the caller's copy is wiped here.
  auto secret = std::make_shared<std::optional<std::string>>();
  if (password) {
    secret->emplace(password->data(), password->size());
    // Wiped before the reset, which alone would release the buffer with the characters still in
    // it.
    wipe(*password);
    password.reset();
  }
  inp_ = std::move(inp);
  out_ = std::move(out);
  progress_set(*queue_, 0, 0);
  // Counted before the thread exists, so busy() is already true while the worker is starting; the
  // catch block takes it back.
  queue_->running.fetch_add(1);
  try {
    // The thread gets its own copies of the function and paths, so it touches no member of the
    // controller, which may be destroyed first.
    std::thread(
        [](std::shared_ptr<WorkQueue> queue, ConvertFn convert, std::string inp, std::string out,
           std::shared_ptr<std::optional<std::string>> secret) {
          run_worker(*queue, convert, inp, out, *secret);
        },
        queue_, convert_, inp_, out_, secret)
        .detach();
  } catch (const std::exception& e) {  // no thread to be had: the run fails at once
    queue_->running.fetch_sub(1);
    // No worker exists to wipe this copy.
    if (*secret) wipe(**secret);
    return failure_text(e);
  }
  return std::nullopt;
}

RunPoll RunController::poll() {
  RunPoll found;
  std::optional<WorkerResult> got = queue_take(*queue_);
  if (!got) {
    std::tie(found.pages_read, found.page_count) = progress_get(*queue_);
    return found;
  }
  using Kind = WorkerResult::Kind;
  switch (got->kind) {
    case Kind::ok:
      found.state = RunPoll::State::done;
      found.result = std::move(got->result);
      found.out_path = std::move(got->out_path);
      return found;
    case Kind::password_required:
    case Kind::wrong_password: {
      std::optional<std::string> password = ask_password_(got->kind == Kind::wrong_password);
      if (password) {
        // Passes copies of the paths, so they are still there if this password is refused too.
        std::optional<std::string> no_thread = start(inp_, out_, password);  // wipes password
        if (!no_thread) {
          found.state = RunPoll::State::retrying;
          return found;
        }
        // The launch failure replaces the password message as the reported reason.
        got->text = std::move(*no_thread);
      }
      break;  // cancelled: the run ends with the reason it stopped
    }
    case Kind::err:
      break;
  }
  found.state = RunPoll::State::failed;
  found.failure = std::move(got->text);
  return found;
}

bool RunController::busy() const {
  return queue_->running.load() > 0;
}

}  // namespace form26as
