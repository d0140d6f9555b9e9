// Conversion runs in the background, without Qt: the controller starts a worker thread per run,
// and the window polls it from its timer for the page progress and, once, for the outcome. When
// the statement needs a password the controller asks for one and runs the same paths again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "conversion/convert.h"
#include "window/work_queue.h"
#include "window/worker.h"

namespace form26as {

// Asks the person for the statement's password: nothing when they cancel. again: the last
// password was not accepted.
using AskPasswordFn = std::function<std::optional<std::string>(bool again)>;

// What one poll of a run found.
struct RunPoll {
  enum class State {
    waiting,   // the worker has not finished; pages_read and page_count say how far it is
    retrying,  // a password was asked for and given, and a new worker runs with it
    done,      // the conversion succeeded: result and out_path
    failed,    // the run is over without a workbook: failure
  };
  State state = State::waiting;
  int pages_read = 0, page_count = 0;  // waiting: (0, 0) until the page count is known
  ConversionResult result;             // done
  std::string out_path;                // done: the output path of the run
  std::string failure;                 // failed: "TypeName: message", never the password
};

class RunController {
 public:
  // convert runs on the worker threads; ask_password is called from poll, on the polling thread.
  RunController(ConvertFn convert, AskPasswordFn ask_password);

  // Does not wait for a worker still running: the worker keeps what it shares with the
  // controller alive and ends on its own, its result unread.
  ~RunController() = default;
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  // Starts a worker that converts inp to out, with password when it holds one, and resets the
  // page progress. Every copy of the password is wiped once it has served: the caller's is wiped
  // and emptied here, before the function returns, whether or not the run starts; the worker
  // wipes its own when the conversion returns.
  //
  // Gives nothing when the worker runs; poll() from then on. Gives the failure text when no
  // thread could be started: the run is over at once and there is nothing to poll.
  // Throws std::bad_alloc at most. Start a run only when the last one is over (busy() false and
  // its outcome taken): two runs at once would share one queue and one page progress.
  std::optional<std::string> start(std::string inp, std::string out,
                                   std::optional<std::string>& password);
  std::optional<std::string> start(std::string inp, std::string out);  // without a password

  // The conversion the next runs use (and their retries with a password), in place of the one
  // given when the controller was made: the window's choice between converting alone and
  // reconciling with books. Call it only between runs.
  void use(ConvertFn convert) { convert_ = std::move(convert); }

  // Looks at the run without waiting. When the worker has asked for a password, this calls
  // ask_password (which may block, e.g. in a modal dialog), then starts the same paths again with
  // the answer (retrying), or ends the run with the failure that asked for it when the person
  // cancels (failed). Poll again after waiting and retrying; done and failed come once per run.
  // Throws only what ask_password throws, and std::bad_alloc.
  RunPoll poll();

  // Whether a worker has not finished yet, even one whose outcome nobody will take. Safe from
  // any thread.
  bool busy() const;

  // The state the workers share with the controller; it lives until the last of them ends. For
  // tests that check a worker outlives the controller safely.
  std::weak_ptr<const WorkQueue> shared_state() const { return queue_; }

 private:
  ConvertFn convert_;
  AskPasswordFn ask_password_;
  std::shared_ptr<WorkQueue> queue_;
  std::string inp_, out_;  // the paths of the run in progress, for a retry with a password
};

}  // namespace form26as
