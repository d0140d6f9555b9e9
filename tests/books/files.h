// Test helpers: a scratch folder, files written byte for byte, and small workbooks written with
// libxlsxwriter.
#pragma once

#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "books/books.h"

namespace form26as::testing {

// A fresh folder under the system's temporary folder, removed at the end of the test.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bookstest.XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::string file(const std::string& name) const { return (path / name).string(); }
  std::string write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file(name);
  }
};

// A cell of a written workbook: empty, text, a number, or a date (shown dd-mm-yyyy).
struct Blank {};
using XCell = std::variant<Blank, std::string, double, Date>;
using XRow = std::vector<XCell>;

// Writes rows to a one-sheet (or more) workbook; hidden sheets first when given.
inline std::string write_xlsx(const std::string& path, const std::vector<XRow>& rows,
                              const std::string& sheet = "Ledger",
                              const std::vector<std::string>& hidden_before = {}) {
  lxw_workbook* book = workbook_new(path.c_str());
  for (const std::string& name : hidden_before) {
    lxw_worksheet* hidden = workbook_add_worksheet(book, name.c_str());
    worksheet_write_string(hidden, 0, 0, "not this one", nullptr);
    worksheet_hide(hidden);
  }
  lxw_worksheet* ws = workbook_add_worksheet(book, sheet.c_str());
  if (!hidden_before.empty()) worksheet_activate(ws);
  lxw_format* date = workbook_add_format(book);
  format_set_num_format(date, "dd-mm-yyyy");
  lxw_format* money = workbook_add_format(book);
  format_set_num_format(money, "#,##0.00");
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto row = static_cast<lxw_row_t>(r);
      const auto col = static_cast<lxw_col_t>(c);
      const XCell& cell = rows[r][c];
      if (const auto* s = std::get_if<std::string>(&cell)) {
        worksheet_write_string(ws, row, col, s->c_str(), nullptr);
      } else if (const auto* n = std::get_if<double>(&cell)) {
        worksheet_write_number(ws, row, col, *n, money);
      } else if (const auto* d = std::get_if<Date>(&cell)) {
        lxw_datetime when = {d->year, d->month, d->day, 0, 0, 0};
        worksheet_write_datetime(ws, row, col, &when, date);
      }
    }
  }
  workbook_close(book);
  return path;
}

// Converts a workbook with LibreOffice into out_dir as format ("xls"); false when it failed.
inline bool soffice_convert(const std::string& input, const std::string& format,
                            const std::filesystem::path& out_dir) {
  const std::filesystem::path profile = out_dir / "lo-profile";
  const std::string cmd = "timeout -k 10 240 soffice -env:UserInstallation=file://" +
                          profile.string() + " --headless --convert-to " + format + " --outdir '" +
                          out_dir.string() + "' '" + input + "' >'" +
                          (out_dir / "soffice.log").string() + "' 2>&1";
  return std::system(cmd.c_str()) == 0;
}

inline bool have_soffice() {
  return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// UTF-8 text as UTF-16 with a BOM, little or big endian (the test texts are in the BMP).
inline std::string utf16(std::string_view utf8, bool little) {
  std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    std::size_t n = 1;
    if (b >= 0xE0)
      c = b & 0x0F, n = 3;
    else if (b >= 0xC0)
      c = b & 0x1F, n = 2;
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += n;
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += little ? std::string{lo, hi} : std::string{hi, lo};
  }
  return out;
}

}  // namespace form26as::testing
