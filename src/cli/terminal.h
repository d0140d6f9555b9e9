// Reading a secret from a terminal without echo, and giving the terminal back as it was on every
// way out: a normal return, an exception, and the signals that end the program.
#pragma once

namespace form26as::cli {

// While it lives, standard input, when it is a terminal, does not echo what is typed; otherwise
// it does nothing. The terminal's mode is put back when it goes, and also from the handlers it
// installs for the signals that end the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM,
// SIGUSR1, SIGUSR2, SIGABRT) before each signal goes on to the handler that was there before (or
// ends the program as it would have); when that handler returns and the program goes on, echo is
// off again. A signal whose handler was SIG_IGN stays ignored. The previous handlers are back
// when the object goes. A stop (Ctrl-Z) is not handled: the program stops with echo off.
//
// Throws nothing. One at a time in the program (the handlers share one saved mode): the caller
// must serialize them, e.g. under the lock that keeps one question on the terminal at a time.
class EchoOff {
 public:
  EchoOff() noexcept;
  ~EchoOff();
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

  // Whether echo was turned off (standard input is a terminal whose mode could be set).
  bool active() const noexcept { return active_; }

 private:
  bool active_ = false;
};

}  // namespace form26as::cli
