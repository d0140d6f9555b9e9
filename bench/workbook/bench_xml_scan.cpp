// The save's XML scan against expat on one part of a workbook, held in memory and fed in the
// 64 KB pieces the library reads: bench_xml_scan SHEET.xml [ROUNDS [scan|expat]] (default 5
// rounds of both). Prints each one's MB/s per round and the median, and its verdict. The time is
// the thread's processor time, so that other work on a shared machine moves the figures less.
#include <expat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "workbook/xml_scan.h"

using namespace form26as;

namespace {

constexpr std::size_t PIECE = 64 * 1024;

bool scan_part(const std::string& xml) {
  XmlScan scan;
  for (std::size_t at = 0; at < xml.size(); at += PIECE) {
    scan_xml(scan, xml.data() + at, std::min(PIECE, xml.size() - at));
  }
  return vouch_xml(scan);
}

bool expat_part(const std::string& xml) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  bool ok = true;
  for (std::size_t at = 0; ok && at < xml.size(); at += PIECE) {
    const auto n = static_cast<int>(std::min(PIECE, xml.size() - at));
    ok = XML_Parse(parser, xml.data() + at, n, 0) == XML_STATUS_OK;
  }
  ok = ok && XML_Parse(parser, "", 0, 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return ok;
}

double cpu_seconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void run(const char* name, const std::string& xml, int rounds,
         const std::function<bool(const std::string&)>& check) {
  std::vector<double> speeds;
  bool ok = true;
  for (int i = 0; i < rounds; ++i) {
    const double t0 = cpu_seconds();
    ok = check(xml) && ok;
    speeds.push_back(static_cast<double>(xml.size()) / 1e6 / (cpu_seconds() - t0));
  }
  std::printf("%-6s %s, MB/s:", name, ok ? "well-formed" : "NOT well-formed");
  for (double v : speeds) std::printf(" %.0f", v);
  std::printf("; median %.0f\n", median(speeds));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_xml_scan SHEET.xml [ROUNDS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::printf("%s: %.1f MB\n", argv[1], static_cast<double>(xml.size()) / 1e6);
  const std::string only = argc > 3 ? argv[3] : "";
  if (only != "expat") run("scan", xml, rounds, scan_part);
  if (only != "scan") run("expat", xml, rounds, expat_part);
  return 0;
}
