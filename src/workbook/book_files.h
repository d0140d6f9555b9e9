// The library's temporary files, made without a name in the output's folder and watched for
// failed writes.
//
// libxlsxwriter keeps every streamed sheet, and every part of the file while it packs them, in
// temporary files that it makes through its function lxw_tmpfile, and it ignores failed writes to
// them: a full disk would give a workbook with sheets cut short. This module defines lxw_tmpfile
// (the program's definition takes the library's place), so that each such file
//   - has no name from its first moment (O_TMPFILE; where the file system has none, a fresh
//     name removed at once), so that no exit of the program, however abrupt, leaves it behind;
//   - records the first failed write in the book being written on the calling thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "workbook/part_checker.h"
#include "workbook/rows_packer.h"

namespace form26as {

// What the temporary files of one workbook met while being written.
struct FileRecord {
  std::atomic<int> first_error{0};      // errno of the first failed write or read, 0 when none
  std::atomic<std::uint64_t> bytes{0};  // bytes written to them in all
  std::atomic<int> files{0};            // files made for this book
  // While the workbook is packed: the checker its parts' files feed as the library reads them.
  std::shared_ptr<PartChecker> checker;
  // When set: compresses the streamed sheets' rows as they are written (rows_packer.h).
  std::shared_ptr<RowsPacker> packer;
};

// Makes record the one that the library's temporary files made on this thread report to, until
// the scope ends (the previous one comes back then). A file keeps reporting to the record it was
// made under, whichever thread writes it later. Files made outside any scope report nowhere.
// With rows_entry, the first file made in the scope holds the rows of the sheet whose part is
// that zip entry: what is written to it feeds the record's packer, when it has one.
class BookScope {
 public:
  explicit BookScope(std::shared_ptr<FileRecord> record, std::string rows_entry = {});
  ~BookScope();
  BookScope(const BookScope&) = delete;
  BookScope& operator=(const BookScope&) = delete;

 private:
  std::shared_ptr<FileRecord> previous_;
  std::string previous_entry_;
};

// While the zip calls pack a part themselves (zip_entries.cpp), what the library reads of the
// part's file on this thread does not go to the part's checker: the first read gives the checker
// and the part's number here instead, and the zip calls feed it.
struct PartTap {
  std::shared_ptr<PartChecker> checker;
  int part = -1;
};

// Diverts the reads of parts' files on this thread into tap, until called with null. The tap
// must outlive the diversion.
void divert_part_reads(PartTap* tap);

// The rows of entry compressed by the packer of the record in scope on this thread, once all
// are (see RowsPacker::finish); null when there is no such record, packer or rows.
const PackedRows* packed_rows(const std::string& entry);

// A new file open for reading and writing in folder, without a name: O_TMPFILE where the file
// system offers it, otherwise a fresh hidden name removed at once. Gives the descriptor, or -1
// with errno set. The file is gone once the descriptor (and any other opened on it) is closed.
int nameless_file(const std::string& folder);

}  // namespace form26as
