// Converts one statement alone and again reconciled with generated books of N and N/2 lines,
// each in a child process of its own (RUNS times each, in turn), and prints the median time and
// peak memory of each, the time reconciling takes against converting alone (the median of the
// runs' ratios), and the memory each books line adds.
//
//   bench_convert_books STATEMENT.pdf [LINES] [RUNS] [KEEP.csv]
//
// The books are made from the statement's own credit lines (read by a first reconciliation with
// an empty ledger): copies dated a few days later, some a rupee off, some in the next quarter,
// some named by party instead of TAN, and lines of deductors the statement does not know.
// KEEP.csv, when given, receives a copy of the full books file, to time the programs with.
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/convert.h"
#include "conversion/failures.h"

namespace fs = std::filesystem;
namespace fa = form26as;

namespace {

struct Figures {
  double seconds = -1;
  double peak_mb = 0;
};

// Runs one conversion in a child process: its wall time and peak resident memory.
Figures measure(const std::string& pdf, const std::string& out,
                const std::optional<fa::BooksRequest>& books) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    try {
      fa::convert(pdf, out, std::nullopt, {}, books);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", fa::failure_text(e).c_str());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return {};
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          static_cast<double>(usage.ru_maxrss) / 1024.0};
}

std::string date_text(const fa::Date& d, int add_days) {
  // Days are moved within the month only, so every date stays real.
  const int day = std::min(d.day + add_days, 28);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", std::max(day, 1), d.month, d.year);
  return buf;
}

std::string rupees(fa::Paise p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%lld.%02lld", p < 0 ? "-" : "",
                static_cast<long long>((p < 0 ? -p : p) / 100),
                static_cast<long long>((p < 0 ? -p : p) % 100));
  return buf;
}

// Writes `count` books lines made from the statement's lines.
void write_books(const fs::path& path, const fa::Reconciliation& seen, std::size_t count) {
  std::vector<const fa::LineOutcome*> lines;
  for (const fa::LineOutcome& l : seen.lines)
    if (l.side == fa::Side::statement && l.date) lines.push_back(&l);
  std::ofstream out(path);
  out << "Date,Party,TAN,Section,TDS\n";
  for (std::size_t i = 0; i < count; ++i) {
    const fa::LineOutcome& l = *lines[i % lines.size()];
    const bool by_name = i % 7 == 3, stranger = i % 11 == 5;
    const fa::Paise tax = l.tax + (i % 13 == 0 ? 100 : 0);
    const int shift = i % 17 == 0 ? 0 : 3;
    fa::Date date = *l.date;
    if (i % 19 == 0) date.month = date.month % 12 + 1;  // another quarter, at times
    out << date_text(date, shift) << ",\""
        << (stranger ? "Unknown Party " + std::to_string(i) : l.name) << "\","
        << (by_name || stranger ? "" : l.tan) << "," << l.section << "," << rupees(tax) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_convert_books STATEMENT.pdf [LINES] [RUNS] [KEEP.csv]\n");
    return 2;
  }
  const std::string pdf = argv[1];
  const std::size_t count = argc > 2 ? std::stoul(argv[2]) : 100000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  const fs::path dir =
      fs::temp_directory_path() / ("bench_convert_books." + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string out = (dir / "out.xlsx").string();

  // The statement's lines, through a reconciliation with a ledger of no lines. Its memory goes
  // back before any run: each child starts from this process, and would carry it.
  std::size_t credit_lines = 0;
  {
    std::ofstream(dir / "empty.csv") << "Date,TAN,TDS\n";
    fa::BooksRequest empty{(dir / "empty.csv").string(), std::nullopt, "", std::nullopt, 100};
    const fa::Reconciliation seen = *fa::convert(pdf, out, std::nullopt, {}, empty).reconciliation;
    credit_lines = static_cast<std::size_t>(seen.statement.lines);
    write_books(dir / "books.csv", seen, count);
    write_books(dir / "half.csv", seen, count / 2);
  }
  malloc_trim(0);
  if (argc > 4) fs::copy_file(dir / "books.csv", argv[4], fs::copy_options::overwrite_existing);
  fa::BooksRequest full{(dir / "books.csv").string(), std::nullopt, "", std::nullopt, 100};
  fa::BooksRequest half{(dir / "half.csv").string(), std::nullopt, "", std::nullopt, 100};

  // The three kinds of run in turn, so that a machine whose speed drifts slows each alike; the
  // ratio is taken run by run.
  std::vector<Figures> alone_runs, half_runs, all_runs;
  std::vector<double> ratios;
  for (int i = 0; i < runs; ++i) {
    alone_runs.push_back(measure(pdf, out, std::nullopt));
    half_runs.push_back(measure(pdf, out, half));
    all_runs.push_back(measure(pdf, out, full));
    ratios.push_back(all_runs.back().seconds / alone_runs.back().seconds);
  }
  fs::remove_all(dir);
  auto median = [](std::vector<Figures> all) {
    std::sort(all.begin(), all.end(),
              [](const Figures& a, const Figures& b) { return a.seconds < b.seconds; });
    return all[all.size() / 2];
  };
  const Figures alone = median(alone_runs), with_half = median(half_runs),
                with_all = median(all_runs);
  std::sort(ratios.begin(), ratios.end());
  if (alone.seconds < 0 || with_half.seconds < 0 || with_all.seconds < 0 || ratios.front() < 0)
    return 1;

  std::printf("statement              %s (%zu credit lines)\n", pdf.c_str(), credit_lines);
  std::printf("convert alone          %.3f s, peak %.1f MB\n", alone.seconds, alone.peak_mb);
  std::printf("with %7zu books lines %.3f s, peak %.1f MB\n", count / 2, with_half.seconds,
              with_half.peak_mb);
  std::printf("with %7zu books lines %.3f s, peak %.1f MB\n", count, with_all.seconds,
              with_all.peak_mb);
  std::printf(
      "time with books/alone  %.2fx, run by run (%d runs: %.2fx to %.2fx; at most 1.5x "
      "wanted)\n",
      ratios[ratios.size() / 2], runs, ratios.front(), ratios.back());
  std::printf(
      "memory per books line  %.0f bytes (first half), %.0f bytes (second half)\n",
      (with_half.peak_mb - alone.peak_mb) * 1048576.0 / static_cast<double>(count / 2),
      (with_all.peak_mb - with_half.peak_mb) * 1048576.0 / static_cast<double>(count - count / 2));
  return 0;
}
