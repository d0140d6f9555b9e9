// XLS (Excel 97-2003) through FreeXL, and the OLE2 files that are not XLS at all: what the
// helper program runs (xls_reader.h).
#include <freexl.h>

#include <memory>
#include <string_view>
#include <vector>

#include "books/cell_values.h"
#include "books/sheets.h"
#include "books/xls_reader.h"
#include "text/text.h"

namespace form26as {
namespace {

[[noreturn]] void fail_password(std::string_view path) {
  fail_file(path,
            "is protected by a password. Open it in Excel or LibreOffice, save it without a "
            "password, and choose that copy.");
}

// An OLE2 directory names its streams in UTF-16LE; an encrypted XLSX (Office's "Encrypt with
// Password") keeps its workbook in EncryptedPackage, described by EncryptionInfo.
bool is_encrypted_package(std::string_view bytes) {
  static constexpr char NAME[] = "E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0\0";
  return bytes.find(std::string_view(NAME, sizeof NAME - 1)) != std::string_view::npos;
}

// Whether an Excel 97-2003 (or Excel 95) workbook is encrypted. Its Workbook stream starts with
// the workbook's BOF record, and in an encrypted one the FILEPASS record comes right after it.
// A stream starts on a 64-byte boundary of the file (sectors of 512 bytes, and of 64 for small
// streams), so only those places are looked at. FreeXL must not be given such a file: it reads
// the encrypted records as if they were plain, and past the end of its own buffers.
bool is_encrypted_xls(std::string_view bytes) {
  struct Bof {
    std::string_view start;  // record type, length, version, "workbook globals"
    std::size_t filepass;    // where the next record starts
  };
  static const Bof BOFS[] = {{std::string_view("\x09\x08\x10\x00\x00\x06\x05\x00", 8), 20},
                             {std::string_view("\x09\x08\x08\x00\x00\x05\x05\x00", 8), 12}};
  static constexpr std::string_view FILEPASS("\x2F\x00", 2);
  for (std::size_t at = 0; at + 24 <= bytes.size(); at += 64) {
    for (const Bof& bof : BOFS) {
      if (bytes.substr(at, bof.start.size()) == bof.start &&
          bytes.substr(at + bof.filepass, FILEPASS.size()) == FILEPASS)
        return true;
    }
  }
  return false;
}

struct Closer {
  void operator()(const void* handle) const { freexl_close(handle); }
};

}  // namespace

Table read_xls_here(const SourceFile& source, const std::optional<std::string>& sheet) {
  if (is_encrypted_xls(source.bytes)) fail_password(source.path);
  const void* raw = nullptr;
  const int opened = freexl_open(source.path.c_str(), &raw);
  std::unique_ptr<const void, Closer> handle(raw);
  // FreeXL opens a workbook whose records are encrypted without complaint, but gives no handle
  // for it (for one that is_encrypted_xls did not know).
  if (opened == FREEXL_OK && raw == nullptr) fail_password(source.path);
  if (raw) {
    unsigned info = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
      fail_password(source.path);
    }
  }
  if (opened != FREEXL_OK) {
    if (is_encrypted_package(source.bytes)) fail_password(source.path);
    if (opened == FREEXL_BIFF_WORKBOOK_NOT_FOUND) {
      fail_file(source.path,
                "is not a CSV, XLSX or XLS file (an Office file without a workbook). Export the "
                "ledger or register from your books as CSV or Excel and choose that file.");
    }
    fail_file(source.path, "is a damaged XLS workbook (FreeXL error " + std::to_string(opened) +
                               "). Open it in Excel or LibreOffice and save it again.");
  }
  unsigned count = 0;
  freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &count);
  std::vector<std::string> names;
  for (unsigned i = 0; i < count; ++i) {
    const char* name = nullptr;
    names.emplace_back(
        freexl_get_worksheet_name(raw, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            ? name
            : "");
  }
  std::size_t chosen = 0;
  if (sheet) {
    chosen = find_sheet(names, *sheet);
    if (chosen == names.size()) fail_no_sheet(source.path, *sheet, names);
  } else if (names.empty()) {
    fail_file(source.path, "has no sheet. Open it in Excel or LibreOffice and save it again.");
  }
  unsigned rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(raw, static_cast<unsigned short>(chosen)) != FREEXL_OK ||
      freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK) {
    fail_file(source.path,
              "is a damaged XLS workbook (its sheet cannot be read). Open it in "
              "Excel or LibreOffice and save it again.");
  }
  Table table;
  table.file = source.path;
  table.format = BooksFormat::xls;
  table.rows.reserve(rows);
  for (unsigned r = 0; r < rows; ++r) {
    TableRow row{r + 1, {}};
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value{};
      if (freexl_get_cell_value(raw, r, c, &value) != FREEXL_OK) continue;
      Cell cell;
      cell.column = c;
      switch (value.type) {
        case FREEXL_CELL_INT:
          cell.kind = Cell::Kind::number;
          cell.number = value.value.int_value;
          cell.text = number_text(cell.number);
          break;
        case FREEXL_CELL_DOUBLE:
          cell.kind = Cell::Kind::number;
          cell.number = value.value.double_value;
          cell.text = number_text(cell.number);
          break;
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
          cell.text = value.value.text_value ? value.value.text_value : "";
          if (const auto date = parse_date(cell.text)) {
            cell.kind = Cell::Kind::date;
            cell.date = *date;
          }
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_TIME:
          cell.text = value.value.text_value ? value.value.text_value : "";
          if (trim(cell.text).empty()) continue;
          break;
        default:
          continue;
      }
      row.cells.push_back(std::move(cell));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace form26as
