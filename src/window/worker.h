// The body of one conversion worker: it runs the conversion, reports how it ended as the one
// WorkerResult of the run, and wipes the password it was lent. Plain C++, no Qt.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "conversion/convert.h"
#include "window/work_queue.h"

namespace form26as {

// How a worker converts: the real convert() in the program, a stand-in in tests. Called on the
// worker thread; progress may be called any number of times from that thread.
using ConvertFn = std::function<ConversionResult(const std::string& inp, const std::string& out,
                                                 const std::optional<std::string>& password,
                                                 const Progress& progress)>;

// Converts inp to out with convert, passing password when it holds one and recording the page
// progress on queue. Then, in this order: wipes every byte of the password and leaves it empty,
// puts exactly one result on queue, and takes one off queue.running (the caller adds that one
// before the worker starts; busy() in the run controller reads it).
//
// The result: ok with the conversion result and out; wrong_password or password_required for
// those failures; err for any other failure. Each failure carries failure_text ("TypeName:
// message"); something thrown that is not a std::exception reads "UnknownError: …".
//
// Throws nothing: every failure of convert becomes the result. Runs on whatever thread calls it;
// queue may be read by another thread meanwhile, password must belong to this call alone.
void run_worker(WorkQueue& queue, const ConvertFn& convert, const std::string& inp,
                const std::string& out, std::optional<std::string>& password) noexcept;

}  // namespace form26as
