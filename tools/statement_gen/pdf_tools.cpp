/*
 * Runs external programs through fork and exec, and builds the qpdf operations on top of that.
 * run_tool captures standard output and turns failures into ToolError; run_qpdf fixes the accepted
 * exit codes for the three public helpers.
 */
#include "statement_gen/pdf_tools.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace form26as::gen {

std::string run_tool(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<int>& ok_codes, bool quiet) {
  int fds[2];
  if (pipe(fds) != 0) throw ToolError("cannot run " + program + ": no pipe");
  const pid_t pid = fork();
  if (pid < 0) throw ToolError("cannot run " + program + ": fork failed");
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
    }
    // execvp wants writable char pointers, so argv points into copies that must not change
    // afterwards.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    std::string prog = program;
    argv.push_back(prog.data());
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    // Reached only if execvp failed. _exit avoids flushing stdio buffers copied from the parent.
    _exit(127);
  }
  // While the parent holds the write end open, read would never see end of file.
  close(fds[1]);
  std::string out;
  std::array<char, 4096> buf;
  // Output is drained before waitpid, as a child blocked on a full pipe would never exit.
  for (ssize_t n; (n = read(fds[0], buf.data(), buf.size())) > 0;)
    out.append(buf.data(), static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal counts as -1.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 127) throw ToolError(program + " is not installed");
  if (std::find(ok_codes.begin(), ok_codes.end(), code) == ok_codes.end()) {
    std::string cmd = program;
    for (const std::string& a : args) cmd += " " + a;
    throw ToolError(cmd + " failed with exit status " + std::to_string(code));
  }
  return out;
}

namespace {

std::string run_qpdf(const std::vector<std::string>& args) {
  // qpdf exits with 3 when it succeeded with warnings.
  return run_tool("qpdf", args, {0, 3});
}

}  // namespace

void rotate_pages(const std::string& in, const std::string& out, int degrees,
                  const std::string& pages) {
  // With a sign, qpdf turns pages relative to their present rotation: -90 gives
  // "--rotate=-90:1-z".
  const std::string sign = degrees < 0 ? "-" : "+";
  run_qpdf({"--rotate=" + sign + std::to_string(degrees < 0 ? -degrees : degrees) + ":" + pages, in,
            out});
}

void encrypt_pdf(const std::string& in, const std::string& out, const std::string& user_password) {
  // The "--" ends the encryption options, so the paths after it are read as files.
  run_qpdf({"--encrypt", user_password, user_password + "-owner", "256", "--", in, out});
}

int page_count(const std::string& path) {
  const std::string out = run_qpdf({"--show-npages", path});
  try {
    // stoi stops at the trailing newline.
    return std::stoi(out);
  } catch (const std::exception&) {
    throw ToolError("qpdf --show-npages gave no number for " + path);
  }
}

}  // namespace form26as::gen
