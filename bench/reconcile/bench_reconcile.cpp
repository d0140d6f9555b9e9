// Reconciles N lines per side (default 100,000): half under one TAN (a bank's interest, many
// small taxes close together, all in a few quarters), the rest over 2,000 TANs; the books a
// little off the statement (dates a few days later, some taxes a rupee or more apart, some lines
// in another quarter, reversals, parties without TAN found by name). Prints the time reconcile()
// takes and the results' counts.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "reconcile/reconcile.h"

using namespace form26as;

namespace {

std::string tan_of(int k) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "ABCD%05d%c", k, 'A' + k % 26);
  return buf;
}

Date date_of(int day_of_year) {
  // Days from 1 April 2024, kept within April 2024 to March 2025.
  static const int LENGTHS[] = {30, 31, 30, 31, 31, 30, 31, 30, 31, 31, 28, 31};
  int month = 0;
  day_of_year %= 365;
  while (day_of_year >= LENGTHS[month]) day_of_year -= LENGTHS[month++];
  const int calendar = (month + 3) % 12 + 1;
  return {calendar <= 3 ? 2025 : 2024, calendar, day_of_year + 1};
}

}  // namespace

int main(int argc, char** argv) {
  const long n = argc > 1 ? std::atol(argv[1]) : 100000;
  std::mt19937 rng(26);
  auto below = [&rng](int m) { return std::uniform_int_distribution<int>(0, m - 1)(rng); };

  StatementSide side = start_statement_side(NUMBERED, 2024);
  Books books;
  books.file = "ledger.xlsx";
  for (long i = 0; i < n; ++i) {
    const int k = i % 2 == 0 ? 0 : 1 + below(2000);
    const int day = below(365);
    const Paise tax = 100 + below(500000);
    StatementLine s;
    s.tan = tan_of(k);
    s.name = "DEDUCTOR " + std::to_string(k);
    s.date = date_of(day);
    s.quarter = quarter_of_month(s.date->year, s.date->month, 2024);
    s.section = "194A";
    s.tax = tax;
    s.status = "F";
    s.part = 0;
    s.party_sr = k + 1;
    s.sr = i + 1;
    s.source = "Part I, party " + std::to_string(k + 1) + ", Sr. No. " + std::to_string(i + 1);
    side.deposited += tax;
    side.lines.push_back(s);

    BooksLine b;
    b.row = static_cast<std::size_t>(i) + 2;
    const int shape = below(20);
    if (shape == 0)
      b.party = "Deductor " + std::to_string(k);  // by name
    else
      b.tan = tan_of(k);
    b.date = date_of(day + (shape == 1 ? 40 : below(5)));        // another quarter now and then
    b.tax = tax + (shape == 2 ? 150 + below(1000) : below(80));  // a few beyond tolerance
    if (shape == 3) b.tax = -*b.tax;                             // a stray negative
    books.lines.push_back(b);
  }

  // CPU time beside wall time: on a shared machine the wall clock also counts others' work.
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  const Reconciliation r = reconcile(std::move(side), books, {}, 100);
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%ld lines per side reconciled in %.3f s wall, %.3f s CPU (%zu deductor rows, "
      "checks %zu of %zu)\n",
      n, seconds, cpu, r.deductors.size(), r.checks.made - r.checks.failed, r.checks.made);
  for (const ResultTotal& t : r.results)
    std::printf("  %-24s statement %7lld  books %7lld\n",
                std::string(result_text(t.result)).c_str(),
                static_cast<long long>(t.statement.lines), static_cast<long long>(t.books.lines));
  return 0;
}
