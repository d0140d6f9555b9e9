// Text files: the encodings Excel and accounting programs write, and libcsv fed line by line so
// each record knows the line it starts on.
#include "books/text_table.h"

#include <csv.h>
#include <unicode/ucnv.h>

#include <memory>

#include "text/text.h"

namespace form26as {
namespace {

// Whether text is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    char32_t c = 0, min = 0;
    if ((b & 0xE0) == 0xC0)
      extra = 1, c = b & 0x1F, min = 0x80;
    else if ((b & 0xF0) == 0xE0)
      extra = 2, c = b & 0x0F, min = 0x800;
    else if ((b & 0xF8) == 0xF0)
      extra = 3, c = b & 0x07, min = 0x10000;
    else
      return false;
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Converts bytes from an ICU converter's charset to UTF-8 (malformed input becomes U+FFFD).
std::string convert(std::string_view path, std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  const auto size = static_cast<int32_t>(bytes.size());
  const int32_t needed = ucnv_convert("UTF-8", charset, nullptr, 0, bytes.data(), size, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    fail_file(path,
              std::string("cannot be decoded as ") + charset + ". Save it again as CSV UTF-8.");
  }
  std::string out(static_cast<std::size_t>(needed), '\0');
  status = U_ZERO_ERROR;
  ucnv_convert("UTF-8", charset, out.data(), needed, bytes.data(), size, &status);
  if (U_FAILURE(status)) {
    fail_file(path,
              std::string("cannot be decoded as ") + charset + ". Save it again as CSV UTF-8.");
  }
  return out;
}

// A ledger is words and figures: NUL bytes, or more than a few control characters other than
// tab, line feed, carriage return and form feed in its first 64 KiB, mean a binary file.
bool looks_binary(std::string_view text) {
  const std::string_view sample = text.substr(0, 65536);
  std::size_t controls = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const auto b = static_cast<unsigned char>(sample[i]);
    if (b == 0) return true;
    const bool control =
        (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
    if (control && !(b == 0x1A && i + 1 == text.size())) ++controls;  // ^Z: an old end-of-file
  }
  return controls > 8 && controls * 200 > sample.size();
}

[[noreturn]] void fail_binary(std::string_view path) {
  fail_file(path,
            "is not a CSV, XLSX or XLS file. Export the ledger or register from your books as "
            "CSV or Excel and choose that file.");
}

struct Splitter {
  Table* table = nullptr;
  TableRow row;
  std::size_t column = 0;
  bool in_record = false;
};

void end_field(void* data, std::size_t size, void* state) {
  auto& s = *static_cast<Splitter*>(state);
  const std::string_view text = trim(std::string_view(static_cast<const char*>(data), size));
  if (!text.empty()) {
    Cell cell;
    cell.column = s.column;
    cell.text = std::string(text);
    s.row.cells.push_back(std::move(cell));
  }
  ++s.column;
}

void end_record(int, void* state) {
  auto& s = *static_cast<Splitter*>(state);
  const std::size_t width = s.row.cells.size();
  s.table->rows.push_back(std::move(s.row));
  s.row = TableRow{};
  s.row.cells.reserve(width);
  s.column = 0;
  s.in_record = false;
}

int is_space(unsigned char c) {
  return c == ' ' || c == '\t';
}
int is_space_not_tab(unsigned char c) {
  return c == ' ';
}
// In a file of LF lines a CR is a space (the end of a CRLF line, or a stray one within a line),
// never the end of a record: records and lines must stay one to one for the rows' numbers.
int is_space_or_cr(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
int is_space_not_tab_or_cr(unsigned char c) {
  return c == ' ' || c == '\r';
}
int is_lf(unsigned char c) {
  return c == '\n';
}
int is_cr(unsigned char c) {
  return c == '\r';
}

}  // namespace

std::string decode_text(const SourceFile& source) {
  std::string_view bytes = source.bytes;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    std::string text = convert(source.path, bytes.substr(2), little ? "UTF-16LE" : "UTF-16BE");
    if (looks_binary(text)) fail_binary(source.path);
    return text;
  }
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (looks_binary(bytes)) fail_binary(source.path);
  if (is_utf8(bytes)) return std::string(bytes);
  return convert(source.path, bytes, "windows-1252");
}

Table split_text(std::string_view path, std::string_view text, char delimiter,
                 std::size_t last_line) {
  Table table;
  table.file = std::string(path);
  table.format = BooksFormat::text;
  csv_parser parser{};
  csv_init(&parser, 0);
  std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, csv_free);
  csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
  Splitter state;
  state.table = &table;
  // Lines end at LF; a file with CR alone (old Macintosh) ends them at CR.
  const char end = text.find('\n') != std::string_view::npos ? '\n' : '\r';
  if (end == '\n') {
    csv_set_term_func(&parser, is_lf);
    csv_set_space_func(&parser, delimiter == '\t' ? is_space_not_tab_or_cr : is_space_or_cr);
  } else {
    csv_set_term_func(&parser, is_cr);
    csv_set_space_func(&parser, delimiter == '\t' ? is_space_not_tab : is_space);
  }
  std::size_t line = 0, at = 0;
  while (at < text.size()) {
    std::size_t next = text.find(end, at);
    next = next == std::string_view::npos ? text.size() : next + 1;
    const std::string_view piece = text.substr(at, next - at);
    at = next;
    ++line;
    if (!state.in_record) {
      if (last_line > 0 && line > last_line) break;
      if (trim(piece).empty()) {  // libcsv passes over empty lines: keep them as blank rows
        table.rows.push_back(TableRow{line, {}});
        continue;
      }
      state.in_record = true;
      state.row.number = line;
    }
    if (csv_parse(&parser, piece.data(), piece.size(), end_field, end_record, &state) !=
        piece.size()) {
      fail_file(path, "cannot be read as CSV (out of memory).");
    }
  }
  csv_fini(&parser, end_field, end_record, &state);
  return table;
}

}  // namespace form26as
