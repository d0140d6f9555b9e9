// A statement's part rows kept in temporary files while the statement is read, so that a long
// statement's rows never sit in memory at once, and read back part by part, as often as needed.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "conversion/failures.h"  // TemporaryFileError
#include "statement/records.h"    // PartSource, RowCursor
#include "statement/types.h"

namespace form26as {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// One part's rows: the file and how many rows went into it, so that a file cut short exactly
// between two rows is not taken for the end of the part.
struct PartFile {
  std::unique_ptr<std::FILE, FileCloser> file;
  std::size_t rows = 0;
};

struct RowStore {
  std::string folder;                            // where the files are made
  std::string target;                            // the output named in messages
  std::map<std::string, PartFile> files;         // part id -> its rows
  std::unique_ptr<std::FILE, FileCloser> spare;  // made up front, for the first part with rows
};

// A store for the rows of the statement converted to out_path: its files are made in out_path's
// folder (next to where the workbook goes, known to be writable), have no name, and vanish when
// the store goes, also when the program is killed. Fails with TemporaryFileError (conversion/
// failures.h) when the folder refuses them.
RowStore open_row_store(const std::string& out_path);

// Appends rows to a part's rows. Fails with TemporaryFileError when they cannot be written (no
// room left, a file size limit, an I/O error). Writes are buffered, so such a failure may show
// only when the rows are read back (source_of); it is worded as a failed write either way.
void store_rows(RowStore& store, const std::string& part_id, const std::vector<RawRow>& rows);

// The stored rows, exactly as stored (absent and empty cells kept apart). The source and its
// cursors fail with TemporaryFileError when the rows still buffered cannot be written or a file
// cannot be read back: an I/O error, a file that ends early (inside a row, or between rows
// before as many rows as were stored came back), or one that holds more than was stored. The
// store must outlive the source.
PartSource source_of(RowStore& store);

}  // namespace form26as
