#include "cli/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace form26as::cli {
namespace {

// The signals that end a program by default and reach one waiting at a prompt: typed (Ctrl-C,
// Ctrl-\), sent (kill, timeout, a closed terminal), or raised by abort().
constexpr int ENDING[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGABRT};
constexpr std::size_t ENDING_COUNT = std::size(ENDING);

// Kept where the handlers reach them without allocating or locking.
termios normal_mode;                      // the terminal as found
termios quiet_mode;                       // the same without echo
std::atomic<bool> quiet{false};           // echo is off (or about to be): the handlers put it back
struct sigaction previous[ENDING_COUNT];  // the handlers found
bool installed[ENDING_COUNT];

void set_mode(const termios& mode) {
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

bool is_default(const struct sigaction& action) {
  return !(action.sa_flags & SA_SIGINFO) && action.sa_handler == SIG_DFL;
}

extern "C" void on_ending_signal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (quiet.load()) set_mode(normal_mode);
  std::size_t slot = 0;
  while (slot < ENDING_COUNT && ENDING[slot] != sig) ++slot;
  const struct sigaction& before = previous[slot];
  if (before.sa_flags & SA_SIGINFO) {
    before.sa_sigaction(sig, info, context);
  } else if (before.sa_handler == SIG_DFL) {
    // End the program as the signal would have: blocked while this handler runs, it is
    // delivered with its default action as soon as the handler returns.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(sig, &default_action, nullptr);
    ::raise(sig);
  } else {
    before.sa_handler(sig);
  }
  // A handler that left the signal to its default has raised it again to end the program once
  // this returns (the clean-up of temporary files does so): leave the terminal as it was found.
  // Otherwise the program goes on at the prompt, and the typing stays hidden.
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  if (!is_default(now) && quiet.load()) set_mode(quiet_mode);
  errno = saved_errno;
}

// Puts on_ending_signal in for the signal at slot, unless the signal is ignored.
void install(std::size_t slot) {
  installed[slot] = false;
  if (::sigaction(ENDING[slot], nullptr, &previous[slot]) != 0) return;
  const bool ignored =
      !(previous[slot].sa_flags & SA_SIGINFO) && previous[slot].sa_handler == SIG_IGN;
  if (ignored) return;
  struct sigaction ending {};
  ending.sa_sigaction = on_ending_signal;
  ending.sa_flags = SA_SIGINFO;
  sigemptyset(&ending.sa_mask);
  installed[slot] = ::sigaction(ENDING[slot], &ending, nullptr) == 0;
}

void install_handlers() {
  for (std::size_t i = 0; i < ENDING_COUNT; ++i) install(i);
}

void remove_handlers() {
  for (std::size_t i = 0; i < ENDING_COUNT; ++i) {
    if (installed[i]) ::sigaction(ENDING[i], &previous[i], nullptr);
    installed[i] = false;
  }
}

}  // namespace

EchoOff::EchoOff() noexcept {
  termios found{};
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &found) != 0) return;
  normal_mode = found;
  quiet_mode = found;
  quiet_mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // The handlers first, and told before the mode changes: a signal at any point from here on
  // finds the mode to put back.
  install_handlers();
  quiet.store(true);
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet_mode) != 0) {
    quiet.store(false);
    remove_handlers();
    return;
  }
  active_ = true;
}

EchoOff::~EchoOff() {
  if (!active_) return;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &normal_mode);
  quiet.store(false);
  remove_handlers();
}

}  // namespace form26as::cli
