// Writes a workbook of N Part I transactions (default 200,000) through build_workbook and prints
// rows per second and peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "workbook/build_workbook.h"

using namespace form26as;

namespace {

// Whole rupees are grouped in threes from the right and the paise follow as two digits: 1234567
// paise gives "12,345.67". Expects an amount of zero or more.
std::string amount(long paise) {
  const std::string digits = std::to_string(paise / 100);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is still to come; i > 0 keeps "123456"
    // from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  char tail[8];
  std::snprintf(tail, sizeof tail, ".%02ld", paise % 100);
  return out + tail;
}

// Part I with the given number of deductors sharing n transactions, 9 transaction columns.
PartRows part_i(long n, int deductors) {
  std::vector<RawRow> rows;
  // Each deductor adds three rows besides its transactions, so four apiece is enough for the
  // vector never to reallocate while it fills.
  rows.reserve(static_cast<std::size_t>(n + 4 * deductors));
  const RawRow party_header = {"Sr. No.",
                               "Name of Deductor",
                               "TAN of Deductor",
                               "Total Amount Paid / Credited",
                               "Total Tax Deducted #",
                               "Total TDS Deposited"};
  const RawRow txn_header = {
      "Sr. No.",         "Section 1", "Transaction Date",       "Status of Booking*",
      "Date of Booking", "Remarks**", "Amount Paid / Credited", "Tax Deducted ##",
      "TDS Deposited"};
  long done = 0;
  for (int d = 0; d < deductors; ++d) {
    // The remainder goes one each to the first deductors, so the counts add up to n: 100 over 40
    // gives 3 to the first 20 and 2 to the rest.
    const long count = n / deductors + (d < n % deductors ? 1 : 0);
    rows.push_back(party_header);
    rows.push_back({std::to_string(d + 1),
                    "DEDUCTOR NUMBER " + std::to_string(d + 1) + " PRIVATE LIMITED",
                    "MUMD" + std::to_string(10000 + d) + "E", amount(count * 1234567),
                    amount(count * 123456), amount(count * 123456)});
    rows.push_back(txn_header);
    for (long i = 0; i < count; ++i, ++done) {
      // done runs on across deductors, so amounts do not restart with each one. They stay between
      // 1,000.00 and 90,999.99; at done = 2000 the result is 6938000 paise.
      const long paise = 100000 + (done * 7919) % 9000000;
      // The first of every three rows is "192", the others "194A"; days stop at 28.
      rows.push_back({std::to_string(i + 1), i % 3 ? "194A" : "192",
                      std::to_string(1 + i % 28) + "-Mar-2025", "F",
                      std::to_string(1 + i % 28) + "-May-2025", "-", amount(paise),
                      amount(paise / 10), amount(paise / 10)});
    }
  }
  return {{"I", std::move(rows)}};
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 200000;
  const std::string out =
      argc > 2 ? argv[2]
               : (std::filesystem::temp_directory_path() / "bench_workbook.xlsx").string();
  const int deductors = 40;
  PartRows rows = part_i(n, deductors);
  Meta meta = {{"PAN", std::string("AAAPL1234C")}, {"Name of Assessee", std::string("BENCH MARK")}};

  // Taken after the rows are generated, so that their CPU time drops out of the difference below.
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  const Tally tally = build_workbook(NUMBERED, memory_source(rows), meta, out).tally;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("records: %ld transactions under %d deductors, 9 columns (+2 context)\n", n,
              deductors);
  // User and system time of the whole process, all threads together, so it can exceed the wall
  // time.
  auto cpu = [](const rusage& u) {
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpu_seconds = cpu(usage) - cpu(before);
  std::printf("build_workbook: %.2f s wall, %.0f rows/s; %.2f s CPU, %.0f rows per CPU second\n",
              seconds, static_cast<double>(n) / seconds, cpu_seconds,
              static_cast<double>(n) / cpu_seconds);
  // Linux gives ru_maxrss in kilobytes. It is the peak since the process started, so the input
  // rows held in memory count too.
  std::printf("peak memory (ru_maxrss): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("file: %s, %.1f MB; credit %.2f\n", out.c_str(),
              static_cast<double>(std::filesystem::file_size(out)) / 1e6, credit_total(tally));
  return 0;
}
