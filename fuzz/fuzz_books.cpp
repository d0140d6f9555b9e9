// A books file of any bytes: CSV/TSV text in any encoding, a damaged XLSX (zip and XML) or XLS
// (OLE2). The first byte of the input picks what is read and how; the rest is the file. Checks
// what the reconciliation relies on: the file is read or refused with BooksFileError (nothing
// else escapes, nothing crashes), every line without a problem has its date and tax, a date
// exists, TANs are upper case, texts are trimmed, lines come in the file's order below the
// header row; a map's entries each have a party and a TAN. XLS workbooks are read by the helper
// program beside the harness, as by the program. A first byte of 0xFF reads the rest as the
// helper's reply instead: well-formed or not, it is read back exactly or refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "books/books.h"
#include "books/xls_reader.h"
#include "fuzz_util.h"

using namespace form26as;
using form26as::fuzz::fail;

namespace {

bool trimmed(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  return text.empty() || (!space(text.front()) && !space(text.back()));
}

bool upper_case(std::string_view text) {
  for (char c : text)
    if (c >= 'a' && c <= 'z') return false;
  return true;
}

bool real_date(const Date& d) {
  static const int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (d.year < 1900 || d.month < 1 || d.month > 12 || d.day < 1) return false;
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  return d.day <= (d.month == 2 && !leap ? 28 : DAYS[d.month - 1]);
}

void check_books(const Books& books) {
  if (books.header_row < 1 || books.header_row > 30) fail("a header row out of rows 1 to 30");
  std::size_t last_row = books.header_row;
  for (const BooksLine& line : books.lines) {
    if (line.row <= books.header_row) fail("a line at or above the header row");
    if (line.row < last_row) fail("lines out of the file's order");
    last_row = line.row;
    if (line.problem.empty() && (!line.date || !line.tax))
      fail("a readable line without date or tax");
    if (line.date && !real_date(*line.date)) fail("a date that does not exist");
    if (!upper_case(line.tan)) fail("a TAN not upper case");
    if (!trimmed(line.party) || !trimmed(line.section)) fail("a text not trimmed");
  }
}

void check_map(const std::vector<MapEntry>& map) {
  if (map.empty()) fail("a map read without entries");
  for (const MapEntry& entry : map) {
    if (entry.party.empty() || entry.tan.empty()) fail("a map entry without party or TAN");
    if (!upper_case(entry.tan)) fail("a map TAN not upper case");
    if (!trimmed(entry.party)) fail("a map party not trimmed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const fuzz::ScratchFile file(".books");
  const std::uint8_t how = data[0];
  file.write(data + 1, size - 1);
  try {
    if (how == 0xFF) {
      // The XLS helper's reply, as the program reads it: a table, a refusal, or nothing.
      const std::string reply(reinterpret_cast<const char*>(data + 1), size - 1);
      if (const std::optional<Table> table = decode_reply(reply, "ledger.xls")) {
        if (encode_table(*table) != reply) fail("a reply read back differently");
      }
    } else if (how & 1) {
      check_map(read_books_map(file.path()));
    } else {
      BooksOptions options;
      if (how & 2) options.columns = parse_column_names("tds=Tax Paid, party=Name");
      if (how & 4) options.sheet = "Sheet2";
      check_books(read_books(file.path(), options));
    }
  } catch (const BooksFileError&) {
    // Refused, with its message: as it should be for what cannot be read.
  }
  return 0;
}
