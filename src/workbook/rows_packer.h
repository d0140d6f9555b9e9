// A streamed sheet's rows compressed while they are written.
//
// libxlsxwriter packs every part of the file at close, one after another on the closing thread.
// A long sheet is tens of megabytes of XML (a reconciliation's lines over a hundred), and
// compressing it then was most of what the close cost. A streamed sheet's rows are final once
// written, and go into the sheet's temporary file in order (book_files.h): the packer takes them
// there as they pass and compresses them on a thread of its own, into a nameless file beside the
// output, while the sheets are still being written. At close the library assembles each sheet's
// part (its opening, those rows, its closing) and packs it; the zip calls (zip_entries.cpp) then
// compress only the opening and the closing, and copy the rows' compressed bytes between them.
// Rows compressed whole are held back from the part, so the library neither copies them into it
// nor reads them again (hold_back): they are written once, to their file, and never read back.
//
// The packer also scans the rows as XML (xml_scan.h), so that the check of the part at close
// (part_checker.h) need not scan them again.
//
// The rows are compressed with ISA-L's igzip at its level 1, not zlib: about three times zlib's
// speed at PACK_LEVEL on the sheets' XML, for a file about 7% larger (the reconciliation's lines
// of a 100,000-line ledger: 0.10 s and 12.3 MB, against 0.33 s and 11.3 MB). The rows were the
// larger part of what the save compresses, and with books the packer was what the save waited
// for at its end. igzip picks its code for the processor it runs on, so two machines may pack
// the same rows into different (equally valid) bytes; on one machine they come out the same.
//
// The rows are compressed as deflate streams of their own (no match reaches back before them),
// each ending on a byte boundary with a block that is not the last (a sync flush), so that they
// may stand between the opening's and the closing's compressed bytes in one deflate stream. They
// are cut into such streams where the writer says (pause), which gives the compressor's memory
// back between sheets; where they are cut depends only on the calls, never on timing, so the file
// comes out the same every time.
//
// Nothing here throws but std::bad_alloc (from the constructor and start); feed, pause and end
// throw nothing, since the library's file calls make them. A failure (no memory, no temporary
// file, a failed write, the compressor's error) only spoils the rows concerned: finish() then
// gives nothing for them and the library packs their part itself, from its own file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "workbook/hand_over.h"

namespace form26as {

// How hard the workbook's parts other than the rows are compressed: zlib's level 2, not the
// library's 6. After the sheets are written, packing is most of what a workbook costs: a long
// statement's sheets, and a reconciliation's lines, are hundreds of megabytes of very repetitive
// XML. At level 2 zlib packs them two to three times faster, for a file about a fifth larger
// (Part I of a 2,000-page statement: 0.43 s and 4.2 MB at level 6, 0.15 s and 5.1 MB at level 2;
// levels 1 and 3 are both slower than 2 on such XML).
inline constexpr int PACK_LEVEL = 2;

// The compressed rows of one sheet, as finish() gives them.
struct PackedRows {
  int fd = -1;               // the nameless file that holds them (the packer's; read with pread)
  std::uint64_t packed = 0;  // its length in bytes
  std::uint64_t size = 0;    // the rows' length before compression
  std::uint32_t crc = 0;     // CRC-32 of the rows before compression, as zip computes it
  bool scanned = false;      // a scan from start_rows_scan vouched for them (xml_scan.h)
  bool held_back = false;    // the library's copy of the part lacks them (RowsPacker::hold_back)
};

// Whether this program's zip calls (zip_entries.cpp) have packed an entry: only they can put rows
// held back into their part, so rows are held back only once they are known to be in use.
bool zip_calls_taken_over();
void note_zip_calls_taken_over();

class RowsPacker {
 public:
  struct Rows;  // one sheet's rows

  // Compressed files go into folder. The thread starts at once.
  explicit RowsPacker(std::string folder);
  ~RowsPacker();  // stops the thread and closes the files
  RowsPacker(const RowsPacker&) = delete;
  RowsPacker& operator=(const RowsPacker&) = delete;

  // A sheet's rows, whose part will be the zip entry named entry. The calls below take it; one
  // thread at a time may feed one sheet's rows (different sheets from different threads at once).
  std::shared_ptr<Rows> start(const std::string& entry);
  // The next bytes written to the rows' file.
  void feed(const std::shared_ptr<Rows>& rows, const char* data, std::size_t size);
  // The rows of entry so far end a deflate stream here; the compressor's memory goes until more
  // come. The writer calls it once it has given the sheet all its rows (the library still holds
  // the last one until close). Does nothing for an entry without rows here.
  void pause(const std::string& entry);
  // The rows' file is read back or moved in: nothing more belongs to the rows. Feeding them
  // afterwards spoils them (the file then holds more than was compressed).
  void end(const std::shared_ptr<Rows>& rows);

  // The library is about to read the rows' file back, to copy the rows into the sheet's part:
  // ends the rows and waits until they are compressed. When they came out whole and scanned, and
  // the zip calls are this program's, they are held back: true, and the caller must then give
  // the library none of the file's bytes, so that the rows are neither copied nor read again
  // (they were most of the bytes the close moved). The zip calls put the compressed rows in the
  // part's place; finish() then gives them with held_back set, and nothing may feed them any
  // more. false: the library copies the rows as usual. Throws nothing.
  bool hold_back(const std::shared_ptr<Rows>& rows);

  // Empties the file fd and closes it, on the packer's thread. fd must be a descriptor of its own
  // (a dup) of a rows file held back: nothing reads that file again, and freeing its pages there
  // (a long sheet's rows are a hundred megabytes) spares the closing thread the time. Throws
  // nothing; fd is closed in any case, the file left as it is when emptying it fails.
  void discard(int fd);

  // Ends the rows of entry and waits until they are compressed: gives them, or null when entry
  // has no rows here, none were written, or they are spoiled (never for rows held back). Call from
  // the thread that closes the book, once the library has read entry's rows file back.
  const PackedRows* finish(const std::string& entry);

  // How many times finish() gave rows.
  std::size_t given() const { return given_.load(); }
  // How many rows were held back, and of those how many finish() has not given yet. Once the
  // book is closed, rows held back and never given are rows missing from the file: the caller
  // must fail the save.
  std::size_t held_back() const { return held_.load(); }
  std::size_t left_out() const { return held_.load() - held_given_.load(); }

 private:
  struct Message {
    enum class Kind { data, pause, end, discard, stop } kind = Kind::data;
    std::shared_ptr<Rows> rows;
    std::string bytes;
    int fd = -1;  // discard's
  };
  void run();
  void flush(const std::shared_ptr<Rows>& rows);  // posts the bytes gathered for rows, if any

  const std::string folder_;
  HandOver<Message> queue_;
  std::mutex mutex_;
  std::condition_variable ended_;                          // a sheet's rows are all compressed
  std::map<std::string, std::shared_ptr<Rows>> by_entry_;  // under mutex_
  std::atomic<std::size_t> given_{0};
  std::atomic<std::size_t> held_{0}, held_given_{0};
  std::thread thread_;
};

}  // namespace form26as
