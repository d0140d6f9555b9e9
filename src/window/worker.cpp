/*
 * Runs one conversion and turns its outcome, returned or thrown, into a single WorkerResult.
 * run_worker lends the password to converted, wipes it, then queues the result; page progress
 * reaches the same queue during the conversion.
 */
#include "window/worker.h"

#include <exception>
#include <utility>

#include "conversion/failures.h"
#include "conversion/texts.h"

namespace form26as {

namespace {

WorkerResult converted(const ConvertFn& convert, WorkQueue& queue, const std::string& inp,
                       const std::string& out, const std::optional<std::string>& password) {
  WorkerResult result;
  try {
    Progress progress = [&queue](int read, int count) { progress_set(queue, read, count); };
    result.result = convert(inp, out, password, progress);
    result.kind = WorkerResult::Kind::ok;
    result.out_path = out;
  } catch (const WrongPassword& e) {
    result.kind = WorkerResult::Kind::wrong_password;
    result.text = failure_text(e);
  } catch (const PasswordRequired& e) {
    result.kind = WorkerResult::Kind::password_required;
    result.text = failure_text(e);
  } catch (const std::exception& e) {
    // kind keeps its initial err here and in the handler below.
    result.text = failure_text(e);
  } catch (...) {
    result.text = "UnknownError: the conversion stopped with an unknown failure";
  }
  return result;
}

}  // namespace

void run_worker(WorkQueue& queue, const ConvertFn& convert, const std::string& inp,
                const std::string& out, std::optional<std::string>& password) noexcept {
  WorkerResult result = converted(convert, queue, inp, out, password);
  // Reached after failures too, because converted catches whatever convert throws. The bytes are
  // wiped before reset, which would only release them.
  if (password) wipe(*password);
  password.reset();
  queue_put(queue, std::move(result));
  // Comes after queue_put, so whoever sees the count drop can already find this result on the
  // queue.
  queue.running.fetch_sub(1);
}

}  // namespace form26as
