// Converts one statement end to end (read, parse, workbook, save) and prints the time, pages
// per second and peak memory, next to `mutool draw -F stext` on the same file, as a ratio.
//
//   bench_convert STATEMENT.pdf [OUTPUT.xlsx] [RUNS]
//
// FORM26AS_READING=device in the environment draws every page through MuPDF's device instead of
// reading it from its operators first: the figures of the reading before the operator-level read.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/convert.h"
#include "conversion/failures.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wall seconds of `mutool draw -F stext -o /dev/null pdf`, or a negative number without mutool.
double time_mutool(const std::string& pdf) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    execlp("mutool", "mutool", "draw", "-q", "-F", "stext", "-o", "/dev/null", pdf.c_str(),
           nullptr);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_convert STATEMENT.pdf [OUTPUT.xlsx] [RUNS]\n");
    return 2;
  }
  const std::string pdf = argv[1];
  const std::string out =
      argc > 2 ? argv[2] : (std::filesystem::temp_directory_path() / "bench_convert.xlsx").string();
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

  std::vector<double> ours, theirs;
  int pages = 0;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    try {
      form26as::convert(pdf, out, std::nullopt, [&](int, int count) { pages = count; });
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", form26as::failure_text(e).c_str());
      return 1;
    }
    ours.push_back(seconds_since(start));
    theirs.push_back(time_mutool(pdf));
  }
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  const double t = median(ours);
  std::printf("statement            %s (%d pages)\n", pdf.c_str(), pages);
  std::printf("convert, median      %.3f s over %d runs (%.0f pages/s)\n", t, runs, pages / t);
  std::printf("peak memory          %.1f MB\n", static_cast<double>(self.ru_maxrss) / 1024.0);
  const double m = median(theirs);
  if (m > 0) {
    std::printf("mutool stext, median %.3f s\n", m);
    std::printf("ratio convert/mutool %.2fx\n", t / m);
  } else {
    std::printf("mutool not found: no ratio\n");
  }
  std::filesystem::remove(out);
  return 0;
}
