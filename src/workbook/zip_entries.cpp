// The zip calls libxlsxwriter makes to pack each part, taken over.
//
// The library packs every part through minizip: zipOpenNewFileInZip4_64, then
// zipWriteInFileInZip with the part's bytes as it reads them back, then zipCloseFileInZip. All
// three are defined here: the library calls them through its procedure linkage table, as it does
// lxw_tmpfile, so the calls come here first and go on to minizip's own. A library built with
// minizip inside it never comes here; it packs at level 6, every part at close, which is slower
// but as good a file.
//
// - Every deflated part is packed at PACK_LEVEL instead of the library's default level 6. Each
//   entry's header then marks it as packed fast (general purpose flag bits 1-2 set to 10), which
//   is how a test sees that these definitions are the ones in use.
// - A sheet whose rows the book's packer compressed while they were written (rows_packer.h) is
//   written as a raw entry: the part's opening, up to and including "<sheetData>", compressed
//   here and cut on a byte boundary; the rows' compressed bytes copied from the packer's file;
//   the closing compressed here to the end. The entry's CRC and length are those of the part's
//   bytes. Mostly the rows were held back (RowsPacker::hold_back): the library's copy of the
//   part then has nothing between "<sheetData>" and "</sheetData>", and must have nothing.
//   Otherwise the rows the library reads back pass unread but for their CRC-32, which must be
//   the packer's, as their length must. Either way the entry fails otherwise, and with it the
//   save.
#include <dlfcn.h>
#include <libdeflate.h>
#include <unistd.h>
#include <xlsxwriter/third_party/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "workbook/book_files.h"
#include "workbook/rows_packer.h"

namespace {

using form26as::PACK_LEVEL;
using form26as::PackedRows;
using form26as::PartTap;

using OpenEntry = int (*)(zipFile, const char*, const zip_fileinfo*, const void*, uInt, const void*,
                          uInt, const char*, int, int, int, int, int, int, const char*, uLong,
                          uLong, uLong, int);
using WriteEntry = int (*)(zipFile, const void*, unsigned);
using CloseEntry = int (*)(zipFile);
using CloseRawEntry = int (*)(zipFile, ZPOS64_T, uLong);

// minizip's own definition of name, found once; null when there is none after this program's.
template <class F>
F minizip(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
OpenEntry minizip_open() {
  static const auto f = minizip<OpenEntry>("zipOpenNewFileInZip4_64");
  return f;
}
WriteEntry minizip_write() {
  static const auto f = minizip<WriteEntry>("zipWriteInFileInZip");
  return f;
}
CloseEntry minizip_close() {
  static const auto f = minizip<CloseEntry>("zipCloseFileInZip");
  return f;
}
CloseRawEntry minizip_close_raw() {
  static const auto f = minizip<CloseRawEntry>("zipCloseFileInZipRaw64");
  return f;
}

constexpr std::string_view ROWS_START = "<sheetData>";
constexpr std::string_view ROWS_END = "</sheetData>";
// The opening of a sheet is its settings, a few kilobytes; one far longer is not a sheet's.
constexpr std::size_t MAX_OPENING = 64 * 1024 * 1024;
constexpr std::size_t COPY_BLOCK = 256 * 1024;

// A part written with its rows compressed beforehand.
struct PackedEntry {
  zipFile file = nullptr;
  const PackedRows* rows = nullptr;
  enum class Phase { opening, rows, closing } phase = Phase::opening;
  z_stream z{};
  bool z_open = false;
  std::string opening;  // the opening's bytes while "<sheetData>" is looked for
  // CRC-32 of the opening, the rows and the closing (libdeflate's, several times zlib's speed).
  std::uint32_t crc = 0, rows_crc = 0, closing_crc = 0;
  std::uint64_t rows_left = 0;
  std::uint64_t closing_size = 0;
  bool closing_start = false;       // rows held back: the closing must start with ROWS_END
  std::size_t closing_matched = 0;  // how much of it has come
  std::uint64_t size = 0;           // the part's bytes in all
  bool failed = false;
  // The part's checker: fed here, and told to take the rows as scanned when the packer scanned
  // them, instead of from the library's reads.
  PartTap tap;

  PackedEntry() { form26as::divert_part_reads(&tap); }
  ~PackedEntry() {
    form26as::divert_part_reads(nullptr);
    if (z_open) deflateEnd(&z);
  }
  PackedEntry(const PackedEntry&) = delete;
  PackedEntry& operator=(const PackedEntry&) = delete;

  void check(const char* data, std::size_t size) const {
    if (tap.checker) tap.checker->feed(tap.part, data, size);
  }
};

// The entry being written on this thread, when its rows were compressed beforehand.
thread_local std::unique_ptr<PackedEntry> packed_entry;

bool write_out(PackedEntry& e, const void* data, std::size_t size) {
  return size == 0 || minizip_write()(e.file, data, static_cast<unsigned>(size)) == ZIP_OK;
}

// Compresses size bytes with flush, writing what comes out into the entry.
bool compress(PackedEntry& e, const char* data, std::size_t size, int flush) {
  e.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  e.z.avail_in = static_cast<uInt>(size);
  unsigned char buffer[64 * 1024];
  do {
    e.z.next_out = buffer;
    e.z.avail_out = sizeof buffer;
    const int rc = deflate(&e.z, flush);
    if (rc == Z_STREAM_ERROR) return false;
    if (!write_out(e, buffer, sizeof buffer - e.z.avail_out)) return false;
  } while (e.z.avail_out == 0 || e.z.avail_in > 0);
  return true;
}

// Copies the packer's compressed rows into the entry.
bool copy_rows(PackedEntry& e) {
  std::unique_ptr<char[]> buffer(new char[COPY_BLOCK]);
  std::uint64_t at = 0;
  while (at < e.rows->packed) {
    const ssize_t n =
        ::pread(e.rows->fd, buffer.get(),
                static_cast<std::size_t>(std::min<std::uint64_t>(COPY_BLOCK, e.rows->packed - at)),
                static_cast<off_t>(at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!write_out(e, buffer.get(), static_cast<std::size_t>(n))) return false;
    at += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Takes the next bytes of the part.
bool take(PackedEntry& e, const char* data, std::size_t size) {
  e.size += size;
  if (e.phase == PackedEntry::Phase::opening) {
    const std::size_t searched =
        e.opening.size() < ROWS_START.size() ? 0 : e.opening.size() - ROWS_START.size() + 1;
    e.opening.append(data, size);
    const std::size_t at = e.opening.find(ROWS_START, searched);
    if (at == std::string::npos) return e.opening.size() <= MAX_OPENING;
    // The opening through "<sheetData>", cut on a byte boundary; then the rows; then the rest,
    // a deflate stream of its own.
    const std::size_t end = at + ROWS_START.size();
    e.crc = libdeflate_crc32(0, e.opening.data(), end);
    e.check(e.opening.data(), end);
    if (!compress(e, e.opening.data(), end, Z_SYNC_FLUSH) || deflateReset(&e.z) != Z_OK ||
        !copy_rows(e))
      return false;
    e.phase = PackedEntry::Phase::rows;
    e.rows_left = e.rows->size;
    if (e.rows->scanned && e.tap.checker)
      e.tap.checker->skip(e.tap.part, e.rows->size, e.rows->crc, true);
    std::string rest = e.opening.substr(end);
    e.opening = std::string();
    e.size -= rest.size();  // counted again below
    if (e.rows->held_back) {
      // The library's copy has no rows: "</sheetData>" follows at once.
      e.rows_left = 0;
      e.rows_crc = e.rows->crc;
      e.size += e.rows->size;
      e.phase = PackedEntry::Phase::closing;
      e.closing_start = true;
    }
    return take(e, rest.data(), rest.size());
  }
  if (e.phase == PackedEntry::Phase::rows) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, e.rows_left));
    e.rows_crc = libdeflate_crc32(e.rows_crc, data, n);
    if (!e.rows->scanned) e.check(data, n);
    e.rows_left -= n;
    if (e.rows_left > 0) return true;
    // The rows compressed must be the rows the part holds.
    if (e.rows_crc != e.rows->crc) return false;
    e.phase = PackedEntry::Phase::closing;
    data += n;
    size -= n;
  }
  if (e.closing_start && size > 0) {
    // Held-back rows leave their place empty in the part; anything else there would be rows
    // the part holds twice, or out of place.
    const std::size_t n = std::min(size, ROWS_END.size() - e.closing_matched);
    if (std::string_view(data, n) != ROWS_END.substr(e.closing_matched, n)) return false;
    e.closing_matched += n;
    if (e.closing_matched == ROWS_END.size()) e.closing_start = false;
  }
  e.closing_crc = libdeflate_crc32(e.closing_crc, data, size);
  e.closing_size += size;
  e.check(data, size);
  return compress(e, data, size, Z_NO_FLUSH);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int zipOpenNewFileInZip4_64(
    zipFile file, const char* filename, const zip_fileinfo* zipfi, const void* extrafield_local,
    uInt size_extrafield_local, const void* extrafield_global, uInt size_extrafield_global,
    const char* comment, int method, int level, int raw, int windowBits, int memLevel, int strategy,
    const char* password, uLong crcForCrypting, uLong versionMadeBy, uLong flagBase, int zip64) {
  const OpenEntry open_entry = minizip_open();
  packed_entry.reset();
  form26as::note_zip_calls_taken_over();
  // Without minizip behind this definition nothing can be packed: the library reports the
  // failure as for any other zip error, and the save fails.
  if (!open_entry || !minizip_write() || !minizip_close() || !minizip_close_raw())
    return ZIP_INTERNALERROR;
  // Only the library's own calls come here: deflated parts at the default level. Anything else
  // (a stored entry, a level asked for on purpose) goes on as asked.
  const bool library_part = method == Z_DEFLATED && level == Z_DEFAULT_COMPRESSION && !raw;
  if (library_part) level = PACK_LEVEL;
  const PackedRows* rows =
      library_part && filename && !password ? form26as::packed_rows(filename) : nullptr;
  if (rows) {
    // Called from the library's C code: nothing may leave here as an exception. Without memory
    // for the entry's state the library packs the part as usual.
    std::unique_ptr<PackedEntry> e;
    try {
      e = std::make_unique<PackedEntry>();
    } catch (...) {
      rows = nullptr;
    }
    if (e) {
      e->file = file;
      e->rows = rows;
      if (deflateInit2(&e->z, PACK_LEVEL, Z_DEFLATED, -MAX_WBITS, memLevel, strategy) != Z_OK)
        return ZIP_INTERNALERROR;
      e->z_open = true;
      raw = 1;
      packed_entry = std::move(e);
    }
  }
  return open_entry(file, filename, zipfi, extrafield_local, size_extrafield_local,
                    extrafield_global, size_extrafield_global, comment, method, level, raw,
                    windowBits, memLevel, strategy, password, crcForCrypting, versionMadeBy,
                    flagBase, zip64);
}

extern "C" __attribute__((visibility("default"))) int zipWriteInFileInZip(zipFile file,
                                                                          const void* buf,
                                                                          unsigned len) {
  PackedEntry* e = packed_entry.get();
  if (!e || e->file != file) {
    const WriteEntry write_entry = minizip_write();
    return write_entry ? write_entry(file, buf, len) : ZIP_INTERNALERROR;
  }
  bool taken = false;
  try {
    taken = !e->failed && take(*e, static_cast<const char*>(buf), len);
  } catch (...) {
    // Out of memory: the entry fails, and with it the save (no exception crosses the library).
  }
  if (!taken) {
    e->failed = true;
    return ZIP_INTERNALERROR;
  }
  return ZIP_OK;
}

extern "C" __attribute__((visibility("default"))) int zipCloseFileInZip(zipFile file) {
  std::unique_ptr<PackedEntry> e;
  if (packed_entry && packed_entry->file == file) e = std::move(packed_entry);
  if (!e) {
    const CloseEntry close_entry = minizip_close();
    return close_entry ? close_entry(file) : ZIP_INTERNALERROR;
  }
  // The part must have held the rows whole, and its closing must end the deflate stream.
  const std::uint64_t size = e->size;
  if (e->failed || e->phase != PackedEntry::Phase::closing || e->closing_start ||
      !compress(*e, nullptr, 0, Z_FINISH)) {
    minizip_close_raw()(file, 0, 0);  // the entry is closed, and the save fails all the same
    return ZIP_INTERNALERROR;
  }
  uLong crc = crc32_combine64(e->crc, e->rows_crc, static_cast<z_off64_t>(e->rows->size));
  crc = crc32_combine64(crc, e->closing_crc, static_cast<z_off64_t>(e->closing_size));
  e.reset();  // the part's reads feed its checker again
  return minizip_close_raw()(file, size, crc);
}
