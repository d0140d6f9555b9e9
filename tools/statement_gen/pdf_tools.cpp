#include "statement_gen/pdf_tools.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <vector>

namespace form26as::gen {

namespace {

// Runs qpdf with args (no shell) and returns its standard output; fails on a bad exit status.
// qpdf exits 3 for warnings, which still produce the output file.
std::string run_qpdf(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) throw ToolError("cannot run qpdf: no pipe");
  const pid_t pid = fork();
  if (pid < 0) throw ToolError("cannot run qpdf: fork failed");
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    std::string prog = "qpdf";
    argv.push_back(prog.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp("qpdf", argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  std::array<char, 4096> buf;
  for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;) out.append(buf.data(), static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 127) throw ToolError("qpdf is not installed");
  if (code != 0 && code != 3) {
    std::string cmd = "qpdf";
    for (const std::string& a : args) cmd += " " + a;
    throw ToolError(cmd + " failed with exit status " + std::to_string(code));
  }
  return out;
}

}  // namespace

void rotate_pages(const std::string& in, const std::string& out, int degrees, const std::string& pages) {
  const std::string sign = degrees < 0 ? "-" : "+";
  run_qpdf({"--rotate=" + sign + std::to_string(degrees < 0 ? -degrees : degrees) + ":" + pages, in, out});
}

void encrypt_pdf(const std::string& in, const std::string& out, const std::string& user_password) {
  run_qpdf({"--encrypt", user_password, user_password + "-owner", "256", "--", in, out});
}

int page_count(const std::string& path) {
  const std::string out = run_qpdf({"--show-npages", path});
  try {
    return std::stoi(out);
  } catch (const std::exception&) {
    throw ToolError("qpdf --show-npages gave no number for " + path);
  }
}

}  // namespace form26as::gen
