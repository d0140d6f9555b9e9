// The check of a saved workbook: the parts checked while the library packs them, and the zip read
// back against them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "helpers.h"
#include "workbook/errors.h"
#include "workbook/part_checker.h"
#include "workbook/verify_book.h"
#include "workbook/xlsx_out.h"

namespace form26as {
namespace {

using testing::crc_of;
using testing::ScratchDir;

TEST(PartChecker, TakesEachPartsSizeAndCrcAndTellsWhetherTheScanVouchesForIt) {
  const std::string good = "<?xml version=\"1.0\"?><a x=\"1\"><b>t &amp; u</b><c/></a>";
  struct Case {
    std::string name;
    std::vector<std::string> pieces;  // fed in turn; "|restart|" starts the part again
    std::string whole;                // the bytes that count
    bool vouched;
  };
  const std::vector<Case> cases = {
      {"whole", {good}, good, true},
      {"byte by byte", {}, good, true},
      {"cut short", {good.substr(0, good.size() - 3)}, good.substr(0, good.size() - 3), false},
      {"wrong end tag", {"<a><b></a>"}, "<a><b></a>", false},
      {"read again from its start", {"<a><b>", "|restart|", good}, good, true},
      {"nothing", {}, "", false},
  };
  PartChecker checker;
  std::vector<int> parts;
  for (const Case& c : cases) {
    const int part = checker.start();
    parts.push_back(part);
    std::vector<std::string> pieces = c.pieces;
    if (c.name == "byte by byte") {
      for (char ch : good) pieces.emplace_back(1, ch);
    }
    for (const std::string& piece : pieces) {
      if (piece == "|restart|") {
        checker.restart(part);
      } else {
        checker.feed(part, piece.data(), piece.size());
      }
    }
    checker.end(part);
  }
  const std::vector<CheckedPart> done = checker.finish();
  ASSERT_EQ(done.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(done[i].size, cases[i].whole.size());
    EXPECT_EQ(done[i].crc, crc_of(cases[i].whole));
    EXPECT_EQ(done[i].vouched, cases[i].vouched) << done[i].why_not;
    EXPECT_EQ(done[i].why_not.empty(), cases[i].vouched);
  }
  checker.feed(parts[0], "late", 4);  // after finish: ignored, never blocks
}

TEST(PartChecker, PartsLargerThanItsBlocksAndPartsFedInTurn) {
  // Bytes are handed to the thread in blocks: a part of many blocks (fed in uneven pieces, so
  // the queue fills and the feeder waits), and two parts whose pieces come in turn, must each
  // count exactly their own bytes.
  std::string big = "<a>";
  for (int i = 0; i < 150000; ++i) big += "<b x=\"" + std::to_string(i) + "\">t</b>";
  big += "</a>";
  const std::string one = "<p>" + std::string(300000, 'x') + "</p>";
  const std::string two = "<q>" + std::string(100000, 'y') + "</q>";
  PartChecker checker;
  const int whole = checker.start();
  for (std::size_t at = 0; at < big.size(); at += 7001)
    checker.feed(whole, big.data() + at, std::min<std::size_t>(7001, big.size() - at));
  checker.end(whole);
  const int first = checker.start(), second = checker.start();
  for (std::size_t at = 0; at < one.size() || at < two.size(); at += 4096) {
    if (at < one.size())
      checker.feed(first, one.data() + at, std::min<std::size_t>(4096, one.size() - at));
    if (at < two.size())
      checker.feed(second, two.data() + at, std::min<std::size_t>(4096, two.size() - at));
  }
  checker.end(second);
  checker.end(first);
  const std::vector<CheckedPart> done = checker.finish();
  ASSERT_EQ(done.size(), 3u);
  const std::string wants[] = {big, two, one};  // in the order they ended
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(done[i].size, wants[i].size()) << i;
    EXPECT_EQ(done[i].crc, crc_of(wants[i])) << i;
    EXPECT_TRUE(done[i].vouched) << i << ": " << done[i].why_not;
  }
}

// Every XML entry of a packed workbook is one of the parts checked while it was packed, so the
// read-back needs no inflating of them.
TEST(PackedParts, EveryXmlEntryOfTheZipWasCheckedWhilePacked) {
  ScratchDir dir;
  Sheet sheet = make_sheet("T");
  for (int row = 1; row <= 3000; ++row) {
    set_value(sheet, row, 1, std::string("row ") + std::to_string(row));
    set_value(sheet, row, 2, row * 1.5);
  }
  XlsxBook book = open_book(dir.file("p.xlsx"), "p.xlsx");
  write_sheet(book, add_sheet(book, "T"), std::move(sheet));
  const std::vector<CheckedPart> packed = close_book(book);
  std::multiset<std::pair<std::uint64_t, std::uint32_t>> good;
  for (const CheckedPart& part : packed) {
    EXPECT_TRUE(part.vouched) << part.why_not;
    good.insert({part.size, part.crc});
  }
  int error = 0;
  zip_t* zip = zip_open(dir.file("p.xlsx").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  const zip_int64_t entries = zip_get_num_entries(zip, 0);
  ASSERT_GT(entries, 5);
  for (zip_int64_t i = 0; i < entries; ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st), 0);
    auto it = good.find({st.size, st.crc});
    EXPECT_NE(it, good.end()) << st.name << " was not checked while packed";
    if (it != good.end()) good.erase(it);
  }
  zip_discard(zip);
  const int fd = ::open(dir.file("p.xlsx").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_NO_THROW(verify_book(fd, "p.xlsx", dir.path.string(), packed));
  ::close(fd);
}

// The general purpose flags and the method of every entry, from the zip's central directory.
std::vector<std::pair<std::uint16_t, std::uint16_t>> entry_flags(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string zip((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(zip[at]) |
                                      static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  auto u32 = [&](std::size_t at) {
    return u16(at) | static_cast<std::uint32_t>(u16(at + 2)) << 16;
  };
  const std::size_t end = zip.rfind(std::string("PK\5\6", 4));
  std::vector<std::pair<std::uint16_t, std::uint16_t>> flags;
  if (end == std::string::npos || end + 22 > zip.size()) return flags;
  std::size_t at = u32(end + 16);
  for (std::uint16_t i = 0; i < u16(end + 10) && at + 46 <= zip.size(); ++i) {
    if (zip.compare(at, 4, std::string("PK\1\2", 4)) != 0) break;
    flags.push_back({u16(at + 8), u16(at + 10)});
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return flags;
}

// The library would pack at zlib's default level: every part of ours is deflated fast, which
// minizip records in bits 1-2 of each entry's flags (10: fast), so the faster level is in use.
TEST(PackedParts, EveryPartIsDeflatedAtTheFastLevel) {
  ScratchDir dir;
  Sheet sheet = make_sheet("T");
  set_value(sheet, 1, 1, std::string("text"));
  XlsxBook book = open_book(dir.file("f.xlsx"), "f.xlsx");
  write_sheet(book, add_sheet(book, "T"), std::move(sheet));
  close_book(book);
  const auto flags = entry_flags(dir.file("f.xlsx"));
  ASSERT_GT(flags.size(), 5u);
  for (const auto& [flag, method] : flags) {
    EXPECT_EQ(method, Z_DEFLATED);
    EXPECT_EQ(flag & 6, 4) << "flags " << flag;
  }
}

// A zip of one sheet part, written with libzip.
void write_zip(const std::string& path, const std::string& sheet_xml) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  zip_source_t* source = zip_source_buffer(zip, sheet_xml.data(), sheet_xml.size(), 0);
  ASSERT_GE(zip_file_add(zip, "xl/worksheets/sheet1.xml", source, ZIP_FL_ENC_UTF_8), 0);
  ASSERT_EQ(zip_close(zip), 0);
}

// The part as the checker sees it while the library packs it: in pieces, as read.
CheckedPart checked_while_packed(const std::string& xml) {
  PartChecker checker;
  const int part = checker.start();
  for (std::size_t at = 0; at < xml.size(); at += 5) {
    checker.feed(part, xml.data() + at, std::min<std::size_t>(5, xml.size() - at));
  }
  checker.end(part);
  return checker.finish().at(0);
}

// A damaged part fails the save with the parser's own words, whether the scan saw the part while
// packed (and did not vouch for it) or not at all; a well-formed part the scan does not vouch for
// is parsed in full and saved.
TEST(VerifyBook, APartTheScanDoesNotVouchForIsJudgedByTheParser) {
  const std::string head = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>";
  const std::string tail = "</v></c></row></sheetData></worksheet>";
  struct Case {
    std::string what, xml;
    std::string fault;  // expat's words; empty: well-formed
  };
  const std::vector<Case> cases = {
      {"cut short", head + "1</v></c>", "no element found"},
      {"a NUL in text", head + std::string("1\0", 2) + tail, "not well-formed (invalid token)"},
      {"a byte that is not UTF-8", head + "1\xFF" + tail, "not well-formed (invalid token)"},
      {"an end tag that does not match", head + "1</c></v>" + tail, "mismatched tag"},
      {"a comment", head + "1<!-- x -->" + tail, ""},
      {"a CDATA section", head + "<![CDATA[1]]>" + tail, ""},
  };
  ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_zip(dir.file("b.xlsx"), c.xml);
    const CheckedPart seen = checked_while_packed(c.xml);
    EXPECT_FALSE(seen.vouched);
    EXPECT_EQ(seen.crc, crc_of(c.xml));
    for (const std::vector<CheckedPart>& checked : {std::vector<CheckedPart>{}, {seen}}) {
      const int fd = ::open(dir.file("b.xlsx").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      try {
        verify_book(fd, "b.xlsx", dir.path.string(), checked);
        EXPECT_EQ(c.fault, "") << "passed with " << checked.size() << " parts checked";
      } catch (const WorkbookError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot save b.xlsx: the workbook written did not read back whole "
                  "(xl/worksheets/sheet1.xml is not well-formed XML at line 1: " +
                      c.fault + "); the old file there stays as it was");
      }
      ::close(fd);
    }
  }
}

}  // namespace
}  // namespace form26as
