// Writes the summary workbook of a batch of N statements (default 300), each with its own
// workbook in a folder below the summary's, and prints the time it takes, so that it can be set
// beside the time of converting the batch.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "workbook/summary_book.h"

using namespace form26as;

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 300;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench_summary." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "books");
  std::vector<SummaryLine> lines;
  for (long i = 0; i < n; ++i) {
    SummaryLine line;
    line.statement = "client" + std::to_string(i) + ".pdf";
    line.name = "ASSESSEE NUMBER " + std::to_string(i);
    line.pan = "ABCPK" + std::to_string(1000 + i % 9000) + "D";
    line.financial_year = "2024-25";
    line.assessment_year = "2025-26";
    line.layout = "numbered";
    line.credit = 123456.78 + static_cast<double>(i);
    line.not_final = i % 7 == 0 ? 500.0 : 0.0;
    line.defaults = i % 11 == 0 ? 1745.0 : 0.0;
    line.checks_failed = i % 13 == 0 ? 1 : 0;
    line.result = "Converted";
    line.workbook = (dir / "books" / ("client" + std::to_string(i) + "_26AS.xlsx")).string();
    line.attention = *line.not_final != 0 || *line.defaults != 0 || *line.checks_failed != 0;
    lines.push_back(std::move(line));
  }
  const auto start = std::chrono::steady_clock::now();
  write_summary_book(lines, plan_save((dir / "summary.xlsx").string()));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%ld statements: summary written in %.3f s\n", n, seconds);
  std::filesystem::remove_all(dir);
  return 0;
}
