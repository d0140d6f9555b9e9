// The password's way through the command line: read straight into the caller's string, nothing
// of it kept elsewhere, and wiped once the statements are done.
#include "cli/password.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "cli/batch.h"

namespace form26as::cli {
namespace {

struct LineCase {
  const char* name;
  std::string input, line;
};

// The first line, whatever ends it; a line longer than the string's first buffer too.
const LineCase LINE_CASES[] = {
    {"line feed", "16061977\nnext line", "16061977"},
    {"carriage return and line feed", "16061977\r\nnext line", "16061977"},
    {"no line end", "16061977", "16061977"},
    {"empty line", "\nnext line", ""},
    {"empty input", "", ""},
    {"long line", std::string(300, 'p') + "\nnext line", std::string(300, 'p')},
};

// What standard input holds is replaced by text for the life of the object.
struct StdinFrom {
  explicit StdinFrom(const std::string& text) {
    int link[2];
    EXPECT_EQ(::pipe(link), 0);
    EXPECT_EQ(::write(link[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(link[1]);
    saved = ::dup(STDIN_FILENO);
    ::dup2(link[0], STDIN_FILENO);
    ::close(link[0]);
  }
  ~StdinFrom() {
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
  }
  // Whatever the reader left unread.
  static std::string rest() {
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }
  int saved = -1;
};

std::string after_first_line(const std::string& input) {
  const std::size_t end = input.find('\n');
  return end == std::string::npos ? "" : input.substr(end + 1);
}

TEST(Password, FromAFileIntoTheCallersString) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pw-" + std::to_string(::getpid()));
  for (const LineCase& c : LINE_CASES) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary) << c.input;
    std::string line = "an older and much longer password";
    first_line_of_file(file.string(), line);
    EXPECT_EQ(line, c.line);
  }
  std::filesystem::remove(file);
  std::string line = "kept?";
  EXPECT_THROW(first_line_of_file(file.string(), line), std::runtime_error);
  EXPECT_TRUE(line.empty());
}

// Standard input is read a byte at a time: the rest of it stays unread, so no stream or stdio
// buffer has taken in the password's line either.
TEST(Password, FromStandardInputWithNoBufferOfItsOwn) {
  for (const LineCase& c : LINE_CASES) {
    SCOPED_TRACE(c.name);
    {
      StdinFrom in(c.input);
      std::string line = "an older and much longer password";
      first_line_of_stdin(line);
      EXPECT_EQ(line, c.line);
      EXPECT_EQ(StdinFrom::rest(), after_first_line(c.input));
    }
    {
      StdinFrom in(c.input);
      std::string answer = "an older and much longer password";
      EXPECT_EQ(prompt_password("", answer),
                !c.input.empty());  // nothing given at the end of input
      EXPECT_EQ(answer, c.line);
      EXPECT_EQ(StdinFrom::rest(), after_first_line(c.input));
    }
  }
}

// The password is lent to the conversions, not copied away: the caller's own string is the one
// wiped, whatever the outcome.
TEST(Password, ConvertAllWipesTheCallersPassword) {
  Options options;
  options.inputs = {"/nonexistent/statement.pdf", "/nonexistent/other.pdf"};
  options.quiet = true;
  options.jobs = 2;
  std::optional<std::string> password = "16061977";
  const std::vector<Outcome> outcomes = convert_all(options, password);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_FALSE(outcomes[0].result.has_value());
  ASSERT_TRUE(password.has_value());
  EXPECT_EQ(*password, "");
}

}  // namespace
}  // namespace form26as::cli
