// The real form26as program for the tests of its inputs and outputs: statements drawn once per
// test program, a fresh folder per test, and runs that never wait forever.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "statement_gen/statement_gen.h"

namespace form26as::cli_test {

namespace fs = std::filesystem;

inline const std::string PASSWORD = "16061977";

// A folder of its own, removed with everything in it.
struct Folder : form26as::testing::ScratchFolder {
  Folder() : ScratchFolder("cli_io") {}
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
    return out;
  }
};

// The basic statement drawn once, plain and encrypted with PASSWORD.
struct Drawn {
  Folder folder;
  fs::path plain = folder.path / "basic.pdf", locked = folder.path / "locked.pdf";
  Drawn() {
    gen::draw_statement(gen::basic_statement(), plain.string());
    gen::encrypt_pdf(plain.string(), locked.string(), PASSWORD);
  }
};

inline const Drawn& drawn() {
  static const Drawn d;
  return d;
}

// In a child process: runs form26as with args in cwd; never returns.
[[noreturn]] inline void exec_form26as(const std::vector<std::string>& args, const fs::path& cwd) {
  if (::chdir(cwd.c_str()) != 0) ::_exit(126);
  std::vector<std::string> copy = args;
  std::string program = FORM26AS_BIN;
  std::vector<char*> argv = {program.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  ::_exit(127);
}

// The exit status as a shell gives it: 128 + the signal for a program killed by one.
inline int shell_status(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// Waits for pid at most `seconds`, then kills it; the shell status, -1 when it had to be killed.
inline int wait_at_most(pid_t pid, int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    ::usleep(5000);
  }
  return shell_status(status);
}

struct Ran {
  int status = -1;  // -1: still running after the time allowed, and killed
  std::string err;
};

// Runs form26as with args in cwd, in a session of its own, standard input from /dev/null and
// standard output thrown away (or written to out_file when given); gives its standard error and
// exit status.
inline Ran run_form26as(const std::vector<std::string>& args, const fs::path& cwd, int seconds = 60,
                        const fs::path& out_file = {}) {
  char name[] = "/tmp/cli_io_err.XXXXXX";
  const int err = ::mkstemp(name);
  if (err < 0) throw std::runtime_error("mkstemp");
  ::unlink(name);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    const int out =
        out_file.empty() ? null : ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    exec_form26as(args, cwd);
  }
  Ran ran;
  ran.status = wait_at_most(pid, seconds);
  ::lseek(err, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t n; (n = ::read(err, buffer, sizeof buffer)) > 0;)
    ran.err.append(buffer, static_cast<std::size_t>(n));
  ::close(err);
  return ran;
}

}  // namespace form26as::cli_test
