// Running the XLS helper: started without a shell, its output read to the end within a time
// limit, its death or silence taken as a damaged workbook.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <vector>

#include "books/sheets.h"
#include "books/xls_reader.h"

// Hands an XLS workbook to a separate helper process and turns what it prints into a Table, so a
// crash or hang while parsing ends that process and not this one. read_xls finds the helper,
// run_xls_reader starts it with a pipe as its standard output, read_all drains the pipe, and
// decode_reply builds the table. Draining comes before waiting for the exit, since a helper
// blocked on a full pipe could not finish. One deadline covers both steps.
extern char** environ;

namespace form26as {
namespace {

// A reply larger than this is no sheet's: a workbook holds at most 65,536 rows of 256 columns.
constexpr std::size_t MAX_REPLY = std::size_t{1} << 30;

[[noreturn]] void fail_damaged(std::string_view path) {
  fail_file(path,
            "is a damaged XLS workbook (it could not be read safely). Open it in Excel or "
            "LibreOffice and save it again.");
}

// Closes its descriptor on leaving scope; -1 means there is nothing to close. A copy would close
// the same number twice.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads fd to its end, or until the deadline or the limit: gives false then.
bool read_all(int fd, std::string& out, std::chrono::steady_clock::time_point deadline) {
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    // The cast drops fractions, so less than 1 ms left already counts as expired.
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // One wait lasts at most a second; if nothing arrives, the loop goes back to the deadline
    // check.
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return false;
    // End of file, the only successful way out: every write end of the pipe is closed.
    if (n == 0) return true;
    if (out.size() + static_cast<std::size_t>(n) > MAX_REPLY) return false;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

Table run_xls_reader(const std::string& helper, const SourceFile& source,
                     const std::optional<std::string>& sheet, int seconds) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) fail_file(source.path, "could not be read: no pipe");
  Fd out{pipe_fds[0]}, in{pipe_fds[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The actions run in the order added, so this copy must come before the closefrom below, which
  // closes the pipe's own descriptors in the child.
  posix_spawn_file_actions_adddup2(&actions, in.fd, STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Nothing else of this program's (its statement, its temporary files) reaches the helper.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  std::vector<char*> argv = {const_cast<char*>(helper.c_str()),
                             const_cast<char*>(source.path.c_str())};
  if (sheet) argv.push_back(const_cast<char*>(sheet->c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int started = ::posix_spawn(&pid, helper.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) {
    fail_file(source.path,
              "cannot be read: the program's XLS reader (" + helper +
                  ") could not be started. Reinstall the program, or save the ledger as XLSX or "
                  "CSV and choose that file.");
  }
  ::close(in.fd);
  // While the parent held its write end, read_all could never see the end of the output. The -1
  // keeps the destructor from closing a number that may have been reused.
  in.fd = -1;

  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool whole = read_all(out.fd, reply, deadline);
  if (!whole) ::kill(pid, SIGKILL);
  // Its output ended: it has ended too, or must by the deadline.
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) fail_damaged(source.path);
    if (std::chrono::steady_clock::now() >= deadline) {
      whole = false;
      ::kill(pid, SIGKILL);
      // SIGKILL cannot be ignored, so this wait may block; it also reaps the child, leaving no
      // zombie.
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    ::usleep(1000);
  }
  // A complete reply is not enough: a helper that crashed or exited nonzero after writing it is
  // refused too.
  if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) fail_damaged(source.path);
  std::optional<Table> table = decode_reply(reply, source.path);
  if (!table) fail_damaged(source.path);
  return std::move(*table);
}

std::string xls_reader_path() {
  std::error_code ec;
  // The link names the running binary itself, so the search depends neither on the current
  // directory nor on how the program was called.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path folder = self.parent_path();
  for (const std::filesystem::path& candidate :
       {folder / "form26as-xls-reader",
        folder / ".." / "libexec" / "form26as" / "form26as-xls-reader"}) {
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

Table read_xls(const SourceFile& source, const std::optional<std::string>& sheet) {
  const std::string helper = xls_reader_path();
  if (helper.empty()) {
    fail_file(source.path,
              "cannot be read: the program's XLS reader (form26as-xls-reader) is missing beside "
              "it. Reinstall the program, or save the ledger as XLSX or CSV and choose that "
              "file.");
  }
  return run_xls_reader(helper, source, sheet);
}

}  // namespace form26as
