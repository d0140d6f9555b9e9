// bench_read_pages PDF [threads] [rounds]: reads every page through for_each_page and prints
// pages per second and peak memory; when mutool is on PATH, times `mutool draw -F stext` on the
// same file and prints the ratio of the two times. The machine may be shared, so wall times are
// noisy: CPU times are printed too, and with several rounds the best of each side counts.
// Built a second time as bench_read_pdf, it times the whole statement reader (read_pdf) instead.
// FORM26AS_READING=device in the environment draws every page through MuPDF's device instead of
// reading it from its operators first, for the figures before and after on one build.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "pdf/document.h"
#ifdef BENCH_STATEMENT_READER
#include "reader/reader.h"
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long rss_mb_now() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

double cpu_seconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peak_mb(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string dirs = path;
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir =
        dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Runs mutool draw -F stext on the file; returns its wall time in seconds, or a negative value.
double time_mutool(const std::string& pdf) {
  const char* argv[] = {"mutool", "draw",      "-q",        "-F",   "stext",
                        "-o",     "/dev/null", pdf.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "mutool", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = seconds_since(start);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? elapsed : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PDF [threads] [rounds]\n", argv[0]);
    return 2;
  }
  const std::string pdf = argv[1];
  form26as::pdf::ReadOptions options;
  options.threads = argc > 2 ? std::atoi(argv[2]) : 1;
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const bool compare = on_path("mutool");

  // Each round reads the file, then runs mutool on it; the best round of each counts.
  long pages = 0, tables = 0, rows = 0, rss_tenth = 0, rss_half = 0;
  double ours = 1e300, ours_cpu = 1e300, theirs = 1e300, theirs_cpu = 1e300;
  bool mutool_failed = false;
  for (int round = 0; round < rounds; ++round) {
    pages = tables = rows = 0;
    const double cpu_before = cpu_seconds(RUSAGE_SELF);
    const auto start = Clock::now();
    try {
#ifdef BENCH_STATEMENT_READER
      // The whole statement reader: pages, headings, gathered rows per part.
      const auto content = form26as::read_pdf(
          pdf, std::nullopt,
          [&](int read, int count) {
            pages = read;
            if (read == count / 10) rss_tenth = rss_mb_now();
            if (read == count / 2) rss_half = rss_mb_now();
          },
          options.threads);
      tables = static_cast<long>(content.part_rows.size());
      for (const auto& [part, list] : content.part_rows) rows += static_cast<long>(list.size());
#else
      form26as::pdf::for_each_page(pdf, options, [&](form26as::pdf::Page&& page, int count) {
        ++pages;
        tables += static_cast<long>(page.tables.size());
        for (const auto& t : page.tables) rows += static_cast<long>(t.rows.size());
        if (page.index == count / 10) rss_tenth = rss_mb_now();
        if (page.index == count / 2) rss_half = rss_mb_now();
      });
#endif
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 1;
    }
    ours = std::min(ours, seconds_since(start));
    ours_cpu = std::min(ours_cpu, cpu_seconds(RUSAGE_SELF) - cpu_before);
    if (compare && !mutool_failed) {
      const double children_before = cpu_seconds(RUSAGE_CHILDREN);
      const double t = time_mutool(pdf);
      if (t < 0) mutool_failed = true;
      theirs = std::min(theirs, t);
      theirs_cpu = std::min(theirs_cpu, cpu_seconds(RUSAGE_CHILDREN) - children_before);
    }
  }
  std::printf("file:     %s\n", pdf.c_str());
  std::printf("threads:  %d (best of %d round%s)\n", options.threads, rounds,
              rounds == 1 ? "" : "s");
#ifdef BENCH_STATEMENT_READER
  std::printf(
      "read_pdf: %ld pages, %ld parts, %ld gathered rows in %.3f s = %.0f pages/s (%.3f s of "
      "CPU)\n",
      pages, tables, rows, ours, static_cast<double>(pages) / ours, ours_cpu);
#else
  std::printf(
      "read:     %ld pages, %ld tables, %ld rows in %.3f s = %.0f pages/s (%.3f s of CPU)\n", pages,
      tables, rows, ours, static_cast<double>(pages) / ours, ours_cpu);
#endif
  std::printf(
      "memory:   peak %ld MB; resident %ld MB at 10%% of pages, %ld MB at 50%%, %ld MB at the "
      "end\n",
      peak_mb(RUSAGE_SELF), rss_tenth, rss_half, rss_mb_now());
  if (!compare) {
    std::printf("mutool:   not on PATH, no comparison\n");
  } else if (mutool_failed) {
    std::printf("mutool:   failed on this file\n");
  } else {
    std::printf("mutool:   draw -F stext in %.3f s (%.3f s of CPU, peak %ld MB)\n", theirs,
                theirs_cpu, peak_mb(RUSAGE_CHILDREN));
    std::printf("ratio:    %.2fx mutool's time (CPU time: %.2fx)\n", ours / theirs,
                ours_cpu / theirs_cpu);
  }
  return 0;
}
