/*
 * Reads a finished zip back entry by entry and throws at the first fault. verify_book opens a copy
 * of the descriptor and walks the directory: an XML entry whose size and CRC-32 match a vouched
 * part is skipped, and the rest go to check_entry, which inflates them and feeds XML to expat
 * block by block. One buffer serves all the entries. Faults go through damaged, which picks the
 * exception type.
 */
#include "workbook/verify_book.h"

#include <expat.h>
#include <unistd.h>
#include <zip.h>

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "workbook/errors.h"
#include "workbook/save.h"

namespace form26as {

namespace {

// Small enough for the cast to int that XML_Parse needs for a block's length.
constexpr std::size_t BLOCK = 256 * 1024;

// Discarding closes the archive, and the descriptor it took over, without writing anything back.
struct ZipCloser {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};
struct EntryCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
struct ParserFree {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// The disk is looked at when the fault is found, so even malformed XML is reported as DiskFull if
// the folder's disk is nearly full by then.
[[noreturn]] void damaged(const std::string& target, const std::string& folder,
                          const std::string& why) {
  const std::string text = "cannot save " + target +
                           ": the workbook written did not read back whole (" + why +
                           "); the old file there stays as it was";
  if (disk_nearly_full(folder)) {
    throw DiskFull(text + ". The disk holding " + folder +
                   " is full: make room there or save the workbook in another folder");
  }
  throw WorkbookError(text);
}

bool is_xml(std::string_view name) {
  return name.ends_with(".xml") || name.ends_with(".rels");
}

void check_entry(zip_t* zip, zip_uint64_t index, std::vector<char>& block,
                 const std::string& target, const std::string& folder) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(zip, index, 0, &st) != 0) damaged(target, folder, zip_strerror(zip));
  const std::string name = st.name ? st.name : "?";
  std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(zip, index, 0));
  if (!entry) damaged(target, folder, name + ": " + zip_strerror(zip));
  std::unique_ptr<XML_ParserStruct, ParserFree> parser;
  if (is_xml(name)) {
    parser.reset(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
  }
  zip_uint64_t total = 0;
  // The read that returns 0 still goes to the parser, as its final call. That is how a document
  // cut off before its root closes is caught: each block before it parses without error. An empty
  // XML entry fails here too, on its first read.
  for (;;) {
    // libzip checks the CRC-32 and the size when the entry's data ends.
    const zip_int64_t n = zip_fread(entry.get(), block.data(), block.size());
    if (n < 0) damaged(target, folder, name + ": " + zip_file_strerror(entry.get()));
    total += static_cast<zip_uint64_t>(n);
    if (parser &&
        XML_Parse(parser.get(), block.data(), static_cast<int>(n), n == 0) != XML_STATUS_OK) {
      damaged(target, folder,
              name + " is not well-formed XML at line " +
                  std::to_string(XML_GetCurrentLineNumber(parser.get())) + ": " +
                  XML_ErrorString(XML_GetErrorCode(parser.get())));
    }
    if (n == 0) break;
  }
  // Compared only when the directory states a size; without that flag st.size means nothing.
  if ((st.valid & ZIP_STAT_SIZE) && total != st.size) {
    damaged(target, folder, name + " is shorter than the zip's directory says");
  }
}

}  // namespace

void verify_book(int fd, const std::string& target, const std::string& folder,
                 const std::vector<CheckedPart>& checked) {
  // The parts vouched for while packed, by size and CRC-32. Any other part is inflated and
  // parsed below: a part the scan did not vouch for may still be well-formed, and only the
  // parser's verdict fails the save.
  std::map<std::pair<std::uint64_t, std::uint32_t>, int> good;
  for (const CheckedPart& part : checked) {
    if (part.vouched) ++good[{part.size, part.crc}];
  }
  // libzip takes the descriptor it is given and closes it: it gets a copy.
  const int copy = ::dup(fd);
  if (copy < 0) damaged(target, folder, "the file cannot be read again");
  int error = 0;
  std::unique_ptr<zip_t, ZipCloser> zip(zip_fdopen(copy, ZIP_CHECKCONS, &error));
  if (!zip) {
    ::close(copy);
    zip_error_t why;
    zip_error_init_with_code(&why, error);
    const std::string text = zip_error_strerror(&why);
    zip_error_fini(&why);
    damaged(target, folder, text);
  }
  const zip_int64_t entries = zip_get_num_entries(zip.get(), 0);
  // Covers both an empty archive (0) and an error (-1).
  if (entries <= 0) damaged(target, folder, "the zip holds no parts");
  std::vector<char> block(BLOCK);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip.get(), index, 0, &st) != 0) {
      damaged(target, folder, zip_strerror(zip.get()));
    }
    const bool known =
        (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_CRC) && st.name && is_xml(st.name);
    if (known) {
      const std::pair<std::uint64_t, std::uint32_t> key{st.size, st.crc};
      if (auto it = good.find(key); it != good.end() && it->second > 0) {
        // Each vouched part is used up by the one entry it accounts for.
        --it->second;
        continue;
      }
    }
    check_entry(zip.get(), index, block, target, folder);
  }
}

}  // namespace form26as
