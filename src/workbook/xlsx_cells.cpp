#include "workbook/xlsx_cells.h"

#include <cmath>
#include <string>

#include "text/text.h"
#include "workbook/errors.h"

namespace form26as {
namespace {

std::string with_commas(std::size_t n) {
  std::string digits = std::to_string(n);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
    digits.insert(static_cast<std::size_t>(i), ",");
  return digits;
}

// Whether a text needs xlsx_text: a non-ASCII byte or an underscore before "x".
bool needs_escaping(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) return true;
    if (byte == '_' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X'))
      return true;
  }
  return false;
}

}  // namespace

std::string where(const Sheet& sheet, int row, int col) {
  return "sheet '" + sheet.name + "' cell " + column_letters(col) + std::to_string(row);
}

void check(const XlsxBook& book, lxw_error error, const Sheet& sheet, int row, int col) {
  if (error != LXW_NO_ERROR) {
    throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) + ": " +
                        lxw_message(error));
  }
}

void check(const XlsxBook& book, lxw_error error, const Sheet& sheet) {
  if (error != LXW_NO_ERROR) {
    throw WorkbookError("cannot write " + book.target + ", sheet '" + sheet.name +
                        "': " + lxw_message(error));
  }
}

std::string_view stored_text(const XlsxBook& book, const Sheet& sheet, int row, int col,
                             const std::string& text, std::string& scratch) {
  if (text.size() > MAX_TEXT) {  // a code point takes at least one byte
    const std::size_t length = code_points(text);
    if (length > MAX_TEXT) {
      throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) +
                          ": a text of " + with_commas(length) +
                          " characters is longer than the 32,767 a cell can hold");
    }
  }
  if (!needs_escaping(text)) return text;
  scratch = xlsx_text(text);
  return scratch;
}

void write_text(const XlsxBook& book, lxw_worksheet* ws, const Sheet& sheet, int row, int col,
                const std::string& text, lxw_format* format, const std::string* link) {
  const auto r = static_cast<lxw_row_t>(row - 1);
  const auto c = static_cast<lxw_col_t>(col - 1);
  std::string escaped;
  stored_text(book, sheet, row, col, text, escaped);
  const char* stored = escaped.empty() ? text.c_str() : escaped.c_str();
  if (link) {
    // The library counts a URL that holds a "%XX" as encoded already and leaves it as given, so
    // a target encoded in full reaches the file unchanged. Past the format's limits (the length
    // of a URL, the links of a sheet) the cell keeps its text without the link.
    const lxw_error error =
        worksheet_write_url_opt(ws, r, c, link->c_str(), format, stored, nullptr);
    if (error != LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED &&
        error != LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED) {
      check(book, error, sheet, row, col);
      return;
    }
  }
  check(book, worksheet_write_string(ws, r, c, stored, format), sheet, row, col);
}

void check_finite(const XlsxBook& book, double x, const Sheet& sheet, int row, int col) {
  if (!std::isfinite(x)) {
    throw WorkbookError("cannot write " + book.target + ", " + where(sheet, row, col) +
                        ": the number is beyond the range a cell can hold");
  }
}

}  // namespace form26as
