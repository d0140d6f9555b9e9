#include "cli/password.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "cli/terminal.h"
#include "conversion/texts.h"

namespace form26as::cli {
namespace {

enum class LineRead { line, end_of_input, failed };

// Appends c to secret; when secret is full, moves it to a buffer twice as large and wipes the old.
void append_secret(std::string& secret, char c) {
  if (secret.size() == secret.capacity()) {
    std::string larger;
    larger.reserve(secret.capacity() * 2 + 1);
    larger.assign(secret);
    wipe(secret);
    secret.swap(larger);  // larger now holds the old, wiped buffer
  }
  secret.push_back(c);
}

// Reads fd one byte at a time into line (wiped first) up to and without the first line feed, and
// drops trailing carriage returns. end_of_input when nothing at all was there to read.
LineRead read_line(int fd, std::string& line) {
  wipe(line);
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t got = ::read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      wipe(line);
      return LineRead::failed;
    }
    if (got == 0) break;
    any = true;
    if (c == '\n') break;
    append_secret(line, c);
    c = 0;
  }
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return any ? LineRead::line : LineRead::end_of_input;
}

}  // namespace

void first_line_of_file(const std::string& path, std::string& line) {
  wipe(line);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw std::runtime_error("cannot read the password file " + path + " (" + std::strerror(errno) +
                             ")");
  const LineRead read = read_line(fd, line);
  const int error = errno;
  ::close(fd);
  if (read == LineRead::failed) {
    throw std::runtime_error("cannot read the password file " + path + " (" + std::strerror(error) +
                             ")");
  }
}

void first_line_of_stdin(std::string& line) {
  LineRead read = LineRead::failed;
  {
    // A person typing the password at a terminal must not see it either.
    const EchoOff hidden;
    read = read_line(STDIN_FILENO, line);
    if (hidden.active() && isatty(STDERR_FILENO)) std::fputs("\n", stderr);  // the Enter not echoed
  }
  if (read == LineRead::failed) {
    throw std::runtime_error(std::string("cannot read the password from standard input (") +
                             std::strerror(errno) + ")");
  }
}

bool can_prompt() {
  return isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

bool prompt_password(const std::string& prompt, std::string& answer) {
  std::fputs(prompt.c_str(), stderr);
  std::fflush(stderr);
  LineRead read = LineRead::failed;
  {
    const EchoOff hidden;
    read = read_line(STDIN_FILENO, answer);
  }
  std::fputs("\n", stderr);
  return read == LineRead::line;
}

}  // namespace form26as::cli
