// form26as on a pseudo-terminal, as a person at a terminal runs it: the password is never echoed,
// and the terminal's mode is as it was when the program ends, however it ends. The test keeps the
// terminal's other side open, so its mode can be read after the program has gone.
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <utmp.h>

#include <functional>

#include "program.h"

namespace form26as::cli_test {
namespace {

struct Terminal {
  int master = -1, slave = -1;
  pid_t pid = -1;
  termios before{};
  std::string transcript;

  Terminal(const fs::path& cwd, const std::vector<std::string>& args) {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error("openpty");
    ::tcgetattr(slave, &before);
    pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      ::close(master);
      if (::login_tty(::dup(slave)) != 0) ::_exit(125);  // a session of its own, on this terminal
      ::close(slave);
      exec_form26as(args, cwd);
    }
  }
  ~Terminal() {
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    ::close(master);
    ::close(slave);
  }
  // Reads what the program shows until it holds text; false after 30 s without.
  bool read_until(const std::string& text) {
    for (;;) {
      if (transcript.find(text) != std::string::npos) return true;
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0) return false;
      char buffer[1024];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      transcript.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // Takes in whatever is left to show, without waiting for more.
  void drain() {
    pollfd p{master, POLLIN, 0};
    char buffer[1024];
    while (::poll(&p, 1, 100) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      transcript.append(buffer, static_cast<std::size_t>(n));
    }
  }
  tcflag_t local_flags() const {
    termios now{};
    ::tcgetattr(slave, &now);
    return now.c_lflag;
  }
  // Waits up to 5 s for the program to turn echo off.
  bool echo_goes_off() {
    for (int i = 0; i < 500; ++i) {
      if (!(local_flags() & ECHO)) return true;
      ::usleep(10000);
    }
    return false;
  }
  void type(const std::string& keys) { (void)!::write(master, keys.data(), keys.size()); }
  int finish() {
    const int status = wait_at_most(pid, 60);
    pid = -1;
    drain();
    return status;
  }
};

struct SignalCase {
  const char* name;
  int signal;
  std::function<void(Terminal&)> send;
};

// Interrupted at the password prompt by a key or a signal: the program ends by that signal,
// writes nothing, and the terminal has echo (and every other local mode) back.
TEST(Terminal, ASignalAtThePromptGivesTheTerminalBack) {
  const SignalCase cases[] = {
      {"Ctrl-C", SIGINT, [](Terminal& t) { t.type("\x03"); }},
      {"Ctrl-\\", SIGQUIT, [](Terminal& t) { t.type("\x1c"); }},
      {"kill", SIGTERM, [](Terminal& t) { ::kill(t.pid, SIGTERM); }},
      {"hang-up", SIGHUP, [](Terminal& t) { ::kill(t.pid, SIGHUP); }},
      {"alarm", SIGALRM, [](Terminal& t) { ::kill(t.pid, SIGALRM); }},
  };
  for (const SignalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    fs::copy_file(drawn().locked, dir.path / "locked.pdf");
    Terminal t(dir.path, {"locked.pdf", "-o", "t.xlsx"});
    ASSERT_TRUE(t.read_until("Password for locked.pdf")) << t.transcript;
    ASSERT_TRUE(t.echo_goes_off()) << "echo stayed on at the prompt";
    c.send(t);
    EXPECT_EQ(t.finish(), 128 + c.signal) << t.transcript;
    EXPECT_EQ(t.local_flags(), t.before.c_lflag)
        << "echo " << ((t.local_flags() & ECHO) ? "on" : "off");
    EXPECT_EQ(dir.names(), std::set<std::string>{"locked.pdf"});
  }
}

// --password-stdin typed at a terminal: nothing of it is shown, it converts, and the terminal
// is as it was.
TEST(Terminal, PasswordFromStandardInputIsNotEchoed) {
  Folder dir;
  fs::copy_file(drawn().locked, dir.path / "locked.pdf");
  Terminal t(dir.path, {"locked.pdf", "-o", "t.xlsx", "--password-stdin", "-q"});
  const bool hidden = t.echo_goes_off();
  EXPECT_TRUE(hidden) << "echo stayed on while the password was read";
  t.type(PASSWORD + "\n");
  EXPECT_EQ(t.finish(), 0) << t.transcript;
  EXPECT_EQ(t.transcript.find(PASSWORD), std::string::npos) << t.transcript;
  EXPECT_TRUE(fs::is_regular_file(dir.path / "t.xlsx"));
  EXPECT_EQ(t.local_flags(), t.before.c_lflag);
}

}  // namespace
}  // namespace form26as::cli_test
