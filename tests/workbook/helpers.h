// Shared test helpers: a scratch folder, hand-made statement rows, and saving a sheet model.
#pragma once

#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"
#include "statement/records.h"
#include "statement/tally.h"
#include "statement/types.h"
#include "support/xlsx_reader.h"
#include "workbook/build_workbook.h"
#include "workbook/sheet.h"
#include "workbook/styles.h"
#include "workbook/xlsx_out.h"

namespace form26as::testing {

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct ScratchDir : ScratchFolder {
  ScratchDir() : ScratchFolder("wbtest") {}
  std::string file(const std::string& name) const { return (path / name).string(); }
  // Names of the files in the folder.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path))
      out.push_back(e.path().filename().string());
    return out;
  }
};

// CRC-32 of text, as zip computes it.
inline std::uint32_t crc_of(const std::string& text) {
  return static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.data()), text.size()));
}

// A raw row from texts; "~" stands for an absent cell.
inline RawRow row(std::initializer_list<const char*> cells) {
  RawRow r;
  for (const char* c : cells) {
    if (std::string(c) == "~")
      r.push_back(std::nullopt);
    else
      r.push_back(std::string(c));
  }
  return r;
}

// Writes one sheet model to path and reads the workbook back.
inline xlsx::Workbook save_and_read(const Sheet& sheet, const std::string& path) {
  XlsxBook book = open_book(path, path);
  write_sheet(book, add_sheet(book, sheet.name), Sheet(sheet));
  close_book(book);
  return xlsx::read_xlsx(path);
}

inline const std::string NUMFMT_CODE(NUMFMT);

// A numbered statement's workbook built from part rows in memory, with its tally and credit.
struct Built {
  Tally tally;
  double credit = 0.0;
};
inline Built build(const PartRows& rows, const Meta& meta, const std::string& path) {
  Built b;
  b.tally = build_workbook(NUMBERED, memory_source(rows), meta, path).tally;
  b.credit = credit_total(b.tally);
  return b;
}

}  // namespace form26as::testing
