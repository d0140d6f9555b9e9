// What form26as reads and where it writes, when they are not the plain files and terminals of
// the usual run: a reader of its output that goes away, and statements that are not regular
// files.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <functional>
#include <optional>

#include "program.h"
#include "support/xlsx_reader.h"

namespace form26as::cli_test {
namespace {

// ---- a reader that goes away ------------------------------------------------------------------

enum class Reader { head_10, gone };  // `| head -c 10`, or a reader closed before the start

struct Piped {
  int status = -1;
  std::string head_out;
};

// Runs form26as with args in cwd, its standard output into a pipe read by `head -c 10` or by no
// one; its standard error into another that no one reads when err_gone, else /dev/null.
Piped run_piped(const std::vector<std::string>& args, const fs::path& cwd, Reader reader,
                bool err_gone) {
  int out[2], err[2], captured[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(captured) != 0)
    throw std::runtime_error("pipe");
  const auto close_all = [&] {
    for (int fd : {out[0], out[1], err[0], err[1], captured[0], captured[1]})
      if (fd >= 0) ::close(fd);
  };
  pid_t head = -1;
  if (reader == Reader::head_10) {
    head = ::fork();
    if (head == 0) {
      ::dup2(out[0], STDIN_FILENO);
      ::dup2(captured[1], STDOUT_FILENO);
      close_all();
      ::execlp("head", "head", "-c", "10", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ::close(out[0]);  // from here on only head, if any, reads the program's output
  out[0] = -1;
  if (err_gone) {
    ::close(err[0]);
    err[0] = -1;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err_gone ? err[1] : null, STDERR_FILENO);
    close_all();
    exec_form26as(args, cwd);
  }
  for (int* fd : {&out[1], &err[1], &captured[1]}) {
    ::close(*fd);
    *fd = -1;
  }
  Piped piped;
  piped.status = wait_at_most(pid, 120);
  if (head > 0) {
    char buffer[64];
    for (ssize_t n; (n = ::read(captured[0], buffer, sizeof buffer)) > 0;)
      piped.head_out.append(buffer, static_cast<std::size_t>(n));
    ::waitpid(head, nullptr, 0);
  }
  close_all();
  return piped;
}

struct PipeCase {
  const char* name;
  std::vector<std::string> inputs;  // in the folder; "missing.pdf" is not there
  std::vector<std::string> extra;
  Reader reader;
  bool err_gone;
  int status;
};

// The batch converts every statement whoever reads its output, and its exit status says whether
// the conversions succeeded: never killed by SIGPIPE half way, never a workbook missing.
TEST(ClosedOutput, EveryStatementIsConvertedAndTheStatusTellsHowTheyWent) {
  const PipeCase cases[] = {
      {"| head -c 10", {"a.pdf", "b.pdf", "c.pdf"}, {}, Reader::head_10, false, 0},
      {"the reader gone before the start", {"a.pdf", "b.pdf", "c.pdf"}, {}, Reader::gone, false, 0},
      {"the reader gone, --json", {"a.pdf", "b.pdf", "c.pdf"}, {"--json"}, Reader::gone, false, 0},
      {"both readers gone, one statement missing",
       {"a.pdf", "missing.pdf", "c.pdf"},
       {},
       Reader::gone,
       true,
       1},
  };
  for (const PipeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    std::vector<std::string> args;
    std::set<std::string> want;
    for (const std::string& input : c.inputs) {
      args.push_back(input);
      if (input == "missing.pdf") continue;
      fs::copy_file(drawn().plain, dir.path / input);
      want.insert(fs::path(input).stem().string() + "_26AS.xlsx");
    }
    fs::create_directories(dir.path / "o");
    for (const char* a : {"--out-dir", "o", "-j2"}) args.push_back(a);
    args.insert(args.end(), c.extra.begin(), c.extra.end());

    const Piped piped = run_piped(args, dir.path, c.reader, c.err_gone);
    EXPECT_EQ(piped.status, c.status);
    if (c.reader == Reader::head_10) {
      EXPECT_EQ(piped.head_out.size(), 10u) << piped.head_out;
    }
    std::set<std::string> written;
    for (const auto& e : fs::directory_iterator(dir.path / "o"))
      written.insert(e.path().filename().string());
    EXPECT_EQ(written, want);
    for (const std::string& name : want) {
      if (!written.count(name)) continue;  // reported above
      const xlsx::Workbook book = xlsx::read_xlsx((dir.path / "o" / name).string());
      ASSERT_FALSE(book.names().empty()) << name;
      EXPECT_EQ(book.names().front(), "Index") << name;
    }
  }
}

// ---- statements that are not regular files ----------------------------------------------------

// A socket file at path, left behind by a server that is gone.
void make_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  if (!bound) throw std::runtime_error("bind " + path.string());
}

struct InputCase {
  const char* name;
  std::function<std::string(const fs::path& dir)> prepare;  // gives the statement argument
  std::string shown;                                        // the file as the message names it
  std::optional<std::string> kind;  // "a named pipe (FIFO)", ...; none: the statement converts
};

// Refused at once, saying what the file is, with nothing written and nothing opened that could
// block (a named pipe without a writer blocks whoever opens it for reading); a link is followed.
TEST(StatementFile, OnlyRegularFilesAreReadAndLinksAreFollowed) {
  const InputCase cases[] = {
      {"a named pipe",
       [](const fs::path& d) {
         ::mkfifo((d / "fifo.pdf").c_str(), 0600);
         return std::string("fifo.pdf");
       },
       "fifo.pdf", "a named pipe (FIFO)"},
      {"a link to a named pipe",
       [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         fs::create_symlink("pipe", d / "link.pdf");
         return std::string("link.pdf");
       },
       "link.pdf", "a named pipe (FIFO)"},
      {"a device that never ends", [](const fs::path&) { return std::string("/dev/zero"); }, "zero",
       "a device"},
      {"a link to a device",
       [](const fs::path& d) {
         fs::create_symlink("/dev/null", d / "null.pdf");
         return std::string("null.pdf");
       },
       "null.pdf", "a device"},
      {"a socket",
       [](const fs::path& d) {
         make_socket(d / "sock.pdf");
         return std::string("sock.pdf");
       },
       "sock.pdf", "a socket"},
      {"a link to a link to the statement",
       [](const fs::path& d) {
         fs::copy_file(drawn().plain, d / "real.pdf");
         fs::create_symlink("real.pdf", d / "first.pdf");
         fs::create_symlink("first.pdf", d / "second.pdf");
         return std::string("second.pdf");
       },
       "second.pdf", std::nullopt},
  };
  for (const InputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Folder dir;
    const std::string input = c.prepare(dir.path);
    const std::set<std::string> before = dir.names();
    const Ran ran = run_form26as({input, "-o", "out.xlsx", "-q"}, dir.path, 30);
    if (!c.kind) {
      EXPECT_EQ(ran.status, 0) << ran.err;
      EXPECT_TRUE(fs::is_regular_file(dir.path / "out.xlsx"));
      continue;
    }
    EXPECT_EQ(ran.status, 1) << "-1: still waiting after 30 s\n" << ran.err;
    EXPECT_EQ(ran.err, input + ": UnreadableFile: " + c.shown + " is " + *c.kind +
                           ", not a regular file, so it cannot be read as a statement. Save the "
                           "statement PDF as a file and choose that file.\n");
    EXPECT_EQ(dir.names(), before);
  }
}

}  // namespace
}  // namespace form26as::cli_test
