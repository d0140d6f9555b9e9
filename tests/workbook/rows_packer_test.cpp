// Sheets' rows compressed while they are written, and the zip calls that put them in place at
// close: the workbook must read back exactly as one the library packs itself, and a part whose
// rows are not the ones compressed must fail, never be saved.
#include "workbook/rows_packer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xlsxwriter/third_party/zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "helpers.h"
#include "workbook/book_files.h"
#include "workbook/hand_over.h"
#include "workbook/part_checker.h"
#include "workbook/xlsx_out.h"
#include "workbook/xml_scan.h"

namespace form26as {
namespace {

using testing::crc_of;
using testing::ScratchDir;

// Every part of a zip, uncompressed, by name.
std::map<std::string, std::string> entries_of(const std::string& path) {
  std::map<std::string, std::string> out;
  for (auto& [name, bytes] : xlsx::read_parts(path)) out[name] = std::move(bytes);
  return out;
}

// Sheets of the kinds a book holds: many rows of awkward text (more than the packer's blocks),
// rows through the library between rows written directly, a sheet of one cell. (No sheet of
// ours is empty: libxlsxwriter 1.1 leaves an empty streamed sheet's temporary file open.) The
// time of writing is fixed, so that the two books' parts are alike to the byte.
void write_sheets(XlsxBook& book) {
  lxw_doc_properties properties{};
  properties.created = 1700000000;
  workbook_set_properties(book.workbook, &properties);
  std::vector<std::pair<lxw_worksheet*, Sheet>> sheets;
  for (const std::string name : {"Long", "Short", "Second long"}) {
    sheets.emplace_back(add_sheet(book, name), make_sheet(name));
  }
  for (int k : {0, 2}) {
    Sheet& sheet = sheets[static_cast<std::size_t>(k)].second;
    for (int r = 1; r <= 30000; ++r) {
      set_value(sheet, r, 1, std::string("row ") + std::to_string(r) + " \u0915\u0930 & <x>");
      set_value(sheet, r, 2, static_cast<double>(r) / 7.0);
      set_border(sheet, r, 2);
      if (r % 1000 == 0) set_row_height(sheet, r, 30);  // a row through the library
    }
  }
  set_value(sheets[1].second, 1, 1, std::string("one cell"));
  for (auto& [ws, sheet] : sheets) write_sheet(book, ws, std::move(sheet));
}

TEST(RowsPacker, AWorkbookPackedWhileWrittenReadsBackAsTheLibrarysOwn) {
  ScratchDir dir;
  XlsxBook plain = open_book(dir.file("plain.xlsx"), "plain.xlsx");
  plain.record->packer.reset();
  write_sheets(plain);
  const std::vector<CheckedPart> plain_parts = close_book(plain);

  XlsxBook packed = open_book(dir.file("packed.xlsx"), "packed.xlsx");
  const std::shared_ptr<RowsPacker> packer = packed.record->packer;
  write_sheets(packed);
  const std::vector<CheckedPart> packed_parts = close_book(packed);

  const auto a = entries_of(dir.file("plain.xlsx")), b = entries_of(dir.file("packed.xlsx"));
  ASSERT_GT(a.size(), 8u);
  ASSERT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_EQ(bytes, b.at(name)) << name;
  }
  // The three sheets went in as compressed while written, their rows never copied into their
  // parts by the library.
  EXPECT_EQ(packer->given(), 3u);
  EXPECT_EQ(packer->held_back(), 3u);
  EXPECT_EQ(packer->left_out(), 0u);
  // The check still vouches for every part, with each part's own CRC-32.
  ASSERT_EQ(plain_parts.size(), packed_parts.size());
  for (std::size_t i = 0; i < packed_parts.size(); ++i) {
    EXPECT_TRUE(packed_parts[i].vouched) << i << ": " << packed_parts[i].why_not;
    EXPECT_EQ(packed_parts[i].size, plain_parts[i].size) << i;
    EXPECT_EQ(packed_parts[i].crc, plain_parts[i].crc) << i;
  }
  // Nothing left behind: no temporary file of the rows or the parts.
  EXPECT_EQ(dir.entries().size(), 2u);
}

// The packer's file inflated: raw deflate streams, each cut on a byte boundary.
std::string inflate_packed(const PackedRows& packed) {
  std::string in(packed.packed, '\0');
  if (::pread(packed.fd, in.data(), in.size(), 0) != static_cast<ssize_t>(in.size())) return {};
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  std::string out;
  char buffer[65536];
  z.next_in = reinterpret_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_SYNC_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  } while (rc == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
  inflateEnd(&z);
  return out;
}

TEST(RowsPacker, GivesTheRowsAsWrittenOrNothingWhenTheFileMayHoldOtherBytes) {
  ScratchDir dir;
  std::string rows;
  for (int r = 1; r <= 20000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</v></c></row>";
  RowsPacker packer(dir.path.string());
  // Fed in uneven pieces, with the stream cut twice on the way (as at a sheet's end).
  const auto cut = packer.start("cut");
  for (std::size_t at = 0; at < rows.size(); at += 70001) {
    packer.feed(cut, rows.data() + at, std::min<std::size_t>(70001, rows.size() - at));
    if (at == 70001 * 3 || at == 70001 * 4) packer.pause("cut");
  }
  const PackedRows* packed = packer.finish("cut");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->size, rows.size());
  EXPECT_EQ(packed->crc, crc_of(rows));
  EXPECT_TRUE(packed->scanned);
  EXPECT_LT(packed->packed, rows.size() / 4);
  EXPECT_EQ(inflate_packed(*packed), rows);

  // Bytes written after the file was read back: the part holds what the library read, not what
  // was compressed.
  const auto late = packer.start("late");
  packer.feed(late, rows.data(), 1000);
  packer.end(late);
  packer.feed(late, rows.data(), 10);
  EXPECT_EQ(packer.finish("late"), nullptr);
  // Nothing written, or no such rows.
  packer.start("empty");
  EXPECT_EQ(packer.finish("empty"), nullptr);
  EXPECT_EQ(packer.finish("unknown"), nullptr);
  // Rows that are not a sheet's rows are compressed but not vouched for.
  const auto open_row = packer.start("open row");
  packer.feed(open_row, "<row><c>", 8);
  const PackedRows* unscanned = packer.finish("open row");
  ASSERT_NE(unscanned, nullptr);
  EXPECT_FALSE(unscanned->scanned);
  EXPECT_EQ(packer.given(), 2u);
}

// Rows that hardly compress: each piece gives the compressor more output than one of its
// buffers holds, and the stream is cut between pieces of such rows.
TEST(RowsPacker, RowsThatHardlyCompressComeBackWhole) {
  ScratchDir dir;
  const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string rows;
  std::uint64_t seed = 12345;
  for (int r = 1; r <= 40000; ++r) {
    rows += "<row r=\"" + std::to_string(r) + "\"><c t=\"inlineStr\"><is><t>";
    for (int i = 0; i < 24; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      rows += ALPHABET[(seed >> 33) % ALPHABET.size()];
    }
    rows += "</t></is></c></row>";
  }
  RowsPacker packer(dir.path.string());
  const auto big = packer.start("big");
  const std::size_t piece = 1 << 20;
  for (std::size_t at = 0; at < rows.size(); at += piece) {
    packer.feed(big, rows.data() + at, std::min(piece, rows.size() - at));
    if (at == piece) packer.pause("big");
  }
  const PackedRows* packed = packer.finish("big");
  ASSERT_NE(packed, nullptr);
  EXPECT_EQ(packed->size, rows.size());
  EXPECT_GT(packed->packed, rows.size() / 4);  // the random text hardly compressed
  EXPECT_TRUE(packed->scanned);
  EXPECT_EQ(inflate_packed(*packed), rows);
}

TEST(RowsPacker, HoldsBackOnlyRowsWholeAndScannedAndCountsThoseNeverTakenIn) {
  ScratchDir dir;
  note_zip_calls_taken_over();  // as the first entry of any book does
  const std::string rows = "<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v></c></row>";
  RowsPacker packer(dir.path.string());
  const auto whole = packer.start("whole");
  packer.feed(whole, rows.data(), rows.size());
  EXPECT_TRUE(packer.hold_back(whole));
  EXPECT_EQ(packer.left_out(), 1u);  // held back, not yet in any entry
  const auto late = packer.start("late");
  packer.feed(late, rows.data(), rows.size());
  packer.end(late);
  packer.feed(late, rows.data(), 5);
  EXPECT_FALSE(packer.hold_back(late));
  const auto open_row = packer.start("open row");
  packer.feed(open_row, "<row><c>", 8);
  EXPECT_FALSE(packer.hold_back(open_row));
  EXPECT_FALSE(packer.hold_back(packer.start("empty")));

  const PackedRows* held = packer.finish("whole");
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->held_back);
  EXPECT_EQ(held->size, rows.size());
  EXPECT_EQ(inflate_packed(*held), rows);
  EXPECT_EQ(packer.finish("whole"), held);  // a second look counts once
  EXPECT_EQ(packer.held_back(), 1u);
  EXPECT_EQ(packer.left_out(), 0u);
  const PackedRows* open = packer.finish("open row");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->held_back);
}

TEST(RowsPacker, ARowsFileHeldBackReadsEmptyAndRefusesMoreRows) {
  ScratchDir dir;
  note_zip_calls_taken_over();
  auto record = std::make_shared<FileRecord>();
  record->packer = std::make_shared<RowsPacker>(dir.path.string());
  FILE* file = nullptr;
  {
    BookScope scope(record, "xl/worksheets/sheet1.xml");
    file = lxw_tmpfile(const_cast<char*>(dir.path.c_str()));
  }
  ASSERT_NE(file, nullptr);
  const std::string rows = "<row r=\"1\"><c><v>1</v></c></row>";
  ASSERT_EQ(std::fwrite(rows.data(), 1, rows.size(), file), rows.size());
  std::fflush(file);
  std::rewind(file);
  char buffer[64];
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 0u);  // the library copies nothing
  EXPECT_EQ(record->first_error.load(), 0);
  // The file is emptied on the packer's thread: once rows given to it after are done, so is that.
  const auto after = record->packer->start("after");
  record->packer->feed(after, rows.data(), rows.size());
  ASSERT_NE(record->packer->finish("after"), nullptr);
  ASSERT_EQ(std::fseek(file, 0, SEEK_END), 0);
  EXPECT_EQ(std::ftell(file), 0);
  // Rows added now could not reach the part: the book fails.
  std::fwrite(rows.data(), 1, rows.size(), file);
  EXPECT_NE(std::fflush(file), 0);
  EXPECT_NE(record->first_error.load(), 0);
  std::fclose(file);
  const PackedRows* held = record->packer->finish("xl/worksheets/sheet1.xml");
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(held->held_back);
  EXPECT_EQ(inflate_packed(*held), rows);
}

// One part written through the zip calls, as the library writes it, with rows compressed before.
struct PackedPart {
  int open = ZIP_OK, write = ZIP_OK, close = ZIP_OK;
  std::string read_back;  // the entry uncompressed, when the zip reads back
  bool vouched = false;
};

// minizip's zipOpen and zipClose, from the library the workbook library loads (it has no
// development package here).
zipFile open_zip(const std::string& path) {
  using Open = zipFile (*)(const char*, int);
  const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "zipOpen"));
  return open ? open(path.c_str(), APPEND_STATUS_CREATE) : nullptr;
}
void close_zip(zipFile zip) {
  using Close = int (*)(zipFile, const char*);
  const auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "zipClose"));
  if (close) close(zip, nullptr);
}

PackedPart pack_part(const ScratchDir& dir, const std::string& rows_written,
                     const std::string& part, bool held_back = false) {
  auto record = std::make_shared<FileRecord>();
  record->packer = std::make_shared<RowsPacker>(dir.path.string());
  record->checker = std::make_shared<PartChecker>();
  const std::string entry = "xl/worksheets/sheet1.xml";
  const auto rows = record->packer->start(entry);
  record->packer->feed(rows, rows_written.data(), rows_written.size());
  if (held_back) {
    note_zip_calls_taken_over();
    if (!record->packer->hold_back(rows)) ADD_FAILURE() << "rows not held back";
  } else {
    record->packer->end(rows);
  }

  PackedPart result;
  const std::string path = dir.file("part.zip");
  zipFile zip = open_zip(path);
  if (!zip) {
    ADD_FAILURE() << "no zipOpen";
    return result;
  }
  {
    BookScope scope(record);
    zip_fileinfo info{};
    result.open = zipOpenNewFileInZip4_64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0,
                                          nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                          8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0);
    // The part in pieces, as the library hands it over.
    for (std::size_t at = 0; at < part.size() && result.write == ZIP_OK; at += 1000) {
      const std::string piece = part.substr(at, 1000);
      result.write = zipWriteInFileInZip(zip, piece.data(), static_cast<unsigned>(piece.size()));
    }
    result.close = zipCloseFileInZip(zip);
  }
  close_zip(zip);
  if (result.open == ZIP_OK && result.write == ZIP_OK && result.close == ZIP_OK) {
    const auto entries = entries_of(path);
    if (entries.count(entry)) result.read_back = entries.at(entry);
  }
  return result;
}

TEST(PackedEntries, APartIsSavedOnlyWhenItHoldsTheRowsCompressed) {
  ScratchDir dir;
  std::string rows;
  for (int r = 1; r <= 5000; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) +
            "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  const std::string opening =
      "<?xml version=\"1.0\"?>\n<worksheet a=\"1\"><dimension ref=\"A1\"/><sheetData>";
  const std::string closing = "</sheetData><pageMargins left=\"0.5\"/></worksheet>";

  const PackedPart good = pack_part(dir, rows, opening + rows + closing);
  EXPECT_EQ(good.open, ZIP_OK);
  EXPECT_EQ(good.write, ZIP_OK);
  EXPECT_EQ(good.close, ZIP_OK);
  EXPECT_EQ(good.read_back, opening + rows + closing);

  std::string changed = rows;
  changed[changed.size() / 2] = 'y';
  struct Case {
    std::string name, part;
  };
  for (const Case& c : std::vector<Case>{
           {"a byte of the rows changed", opening + changed + closing},
           {"rows cut short", opening + rows.substr(0, rows.size() - 7) + closing},
           {"no rows at all", opening + closing},
           {"no <sheetData>", "<worksheet>" + rows + closing},
       }) {
    const PackedPart bad = pack_part(dir, rows, c.part);
    EXPECT_TRUE(bad.write != ZIP_OK || bad.close != ZIP_OK) << c.name;
  }

  // Rows held back: the part the library hands over has none, and the entry gets them whole.
  const PackedPart held = pack_part(dir, rows, opening + closing, true);
  EXPECT_EQ(held.open, ZIP_OK);
  EXPECT_EQ(held.write, ZIP_OK);
  EXPECT_EQ(held.close, ZIP_OK);
  EXPECT_EQ(held.read_back, opening + rows + closing);
  for (const Case& c : std::vector<Case>{
           {"held back, yet the part holds the rows", opening + rows + closing},
           {"held back, yet a row in their place", opening + "<row/>" + closing},
           {"held back, and the part ends at <sheetData>", opening},
           {"held back, and no <sheetData>", "<worksheet>" + closing},
       }) {
    const PackedPart bad = pack_part(dir, rows, c.part, true);
    EXPECT_TRUE(bad.write != ZIP_OK || bad.close != ZIP_OK) << c.name;
  }
}

TEST(HandOver, SeveralFeedersAtOnceNeverWaitForeverAndKeepTheirOrder) {
  // Feeders waiting for room at once, one of them soon done: each must get room as the worker
  // frees it, however many items the worker takes before a feeder runs again.
  for (const std::size_t limit : {1, 4}) {
    HandOver<std::pair<int, int>> queue(limit);
    constexpr int ITEMS[2] = {20000, 300};
    std::vector<std::thread> feeders;
    for (int f = 0; f < 2; ++f) {
      feeders.emplace_back([&queue, f, &ITEMS] {
        for (int i = 0; i < ITEMS[f]; ++i) queue.push({f, i});
      });
    }
    int next[2] = {0, 0};
    bool in_order = true;
    for (int n = 0; n < ITEMS[0] + ITEMS[1]; ++n) {
      const auto [f, i] = queue.pop();
      in_order = in_order && i == next[f];
      next[f] = i + 1;
    }
    for (std::thread& t : feeders) t.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next[0], ITEMS[0]);
    EXPECT_EQ(next[1], ITEMS[1]);
  }
  HandOver<std::pair<int, int>> queue(1);
  queue.close({-1, -1});
  EXPECT_FALSE(queue.push({0, 0}));
  EXPECT_EQ(queue.pop().first, -1);
}

// Rows scanned apart, and a part's scan that takes them as scanned.
TEST(XmlScan, RowsScannedApartVouchOnlyWhenTheyLeaveTheSheetAsTheyFoundIt) {
  struct Case {
    std::string rows;
    bool vouched;
  };
  const std::vector<Case> cases = {
      {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"/>", true},
      {"", true},
      {"<row r=\"1\"><c><v>1</v></c>", false},  // a row left open
      {"</sheetData>", false},                  // closes the sheet's data
      {"<row r=\"1\"/><row r=\"2\"", false},    // an unfinished tag at the end
      {"<row>]]</row>", true},                  // brackets, but no "]]>"
      {"<row>]]></row>", false},                // not allowed in text
      {"</sheetData><sheetData><row/>", true},  // the same place again
      {"<row r=\"1\">\x01</row>", false},       // a control character
      {"<row r=\"1\" r=\"2\"/>", false},        // an attribute twice
  };
  for (const Case& c : cases) {
    XmlScan rows = start_rows_scan();
    scan_xml(rows, c.rows.data(), c.rows.size());
    EXPECT_EQ(at_rows_place(rows), c.vouched) << c.rows;
  }

  // The checker takes skipped rows into the part's size and CRC-32, and vouches for the part only
  // when its scan stood at the rows' place and the rows were scanned.
  const std::string opening = "<?xml version=\"1.0\"?><worksheet x=\"1\"><cols/><sheetData>";
  const std::string rows = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
  const std::string closing = "</sheetData><pageSetup/></worksheet>";
  struct Skip {
    std::string before, after;
    bool scanned, vouched;
  };
  for (const Skip& s : std::vector<Skip>{
           {opening, closing, true, true},
           {opening, closing, false, false},
           {"<?xml version=\"1.0\"?><worksheet><sheetData><row>", "</row>" + closing, true, false},
           {"<worksheet><sheetData", ">" + closing, true, false},
       }) {
    PartChecker checker;
    const int part = checker.start();
    checker.feed(part, s.before.data(), s.before.size());
    checker.skip(part, rows.size(), crc_of(rows), s.scanned);
    checker.feed(part, s.after.data(), s.after.size());
    checker.end(part);
    const std::vector<CheckedPart> done = checker.finish();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].vouched, s.vouched) << s.before << " | " << s.after;
    EXPECT_EQ(done[0].size, s.before.size() + rows.size() + s.after.size());
    EXPECT_EQ(done[0].crc, crc_of(s.before + rows + s.after));
  }
}

}  // namespace
}  // namespace form26as
