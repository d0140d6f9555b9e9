// XLSX: the workbook's sheet list and relationships, the shared strings (indexed once), the
// styles' date formats, then one parse of the chosen sheet.
#include <zip.h>

#include <charconv>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "books/cell_values.h"
#include "books/sheets.h"
#include "text/text.h"

namespace form26as {
namespace {

// Turns the bytes of an XLSX file, held in memory, into a Table of typed cells. read_xlsx opens
// the zip, and sheet_list pairs each sheet name with its part through the relationships. The
// shared strings and date styles are loaded before the rows, because cells refer to both by index.
// read_rows then cuts the sheet's XML into row elements, and read_row decides for each cell
// whether it is text, a number or a date. XML is parsed in place, so each buffer has to outlive
// the document built on it.
constexpr std::size_t MAX_PART = std::size_t{1} << 30;  // 1 GiB: past this, a zip bomb
constexpr std::size_t MAX_ROW = 1'048'576;              // Excel's last row

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;

[[noreturn]] void fail_damaged(std::string_view path, std::string_view why) {
  fail_file(path, "is a damaged XLSX workbook (" + std::string(why) +
                      "). Open it in Excel or LibreOffice and save it again.");
}

// The part's bytes, or nullopt when the archive has no such part.
std::optional<std::string> read_part(zip_t* archive, std::string_view path, const char* name) {
  // Asks for the entry's size before anything is allocated, so an oversized part is refused
  // without being unpacked. A missing entry is left to the caller, since some parts are optional;
  // an entry that exists but cannot be read fails here.
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, name, 0, &stat) != 0) return std::nullopt;
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > MAX_PART) fail_damaged(path, "a part too large");
  std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(zip_fopen(archive, name, 0), zip_fclose);
  if (!file) fail_damaged(path, std::string("cannot open ") + name);
  std::string bytes(stat.size, '\0');
  zip_int64_t got = 0;
  // zip_fread may give fewer bytes than asked for, hence the loop. A zero before the stated size
  // means the data ended early and counts as damage, like an error.
  while (static_cast<zip_uint64_t>(got) < stat.size) {
    const zip_int64_t n = zip_fread(file.get(), bytes.data() + got, stat.size - got);
    if (n <= 0) fail_damaged(path, std::string("cannot read ") + name);
    got += n;
  }
  return bytes;
}

// Drops a namespace prefix, so "x:row" and "row" both compare as "row". The result points into
// name and lives no longer than it does.
std::string_view local(const char* name) {
  const std::string_view n = name;
  const std::size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Gives a null node when there is no match. pugixml lets a null node be searched and read as if it
// were empty, so callers chain these calls without checking each step.
pugi::xml_node child(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_node c : node.children()) {
    if (local(c.name()) == name) return c;
  }
  return {};
}

// Gives "" and not a null pointer for a missing attribute, so the result can go straight to
// strtoul or a string_view. Matching by local name lets "id" find r:id.
const char* attribute(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a : node.attributes()) {
    if (local(a.name()) == name) return a.value();
  }
  return "";
}

void parse(pugi::xml_document& doc, std::string& bytes, std::string_view path, const char* part) {
  // The document's strings point into bytes, which pugixml rewrites as it parses. The caller must
  // keep bytes alive and unchanged for as long as doc is used, so callers declare it before doc.
  const pugi::xml_parse_result result =
      doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) fail_damaged(path, std::string(part) + ": " + result.description());
}

// Excel writes characters XML cannot hold as _xHHHH_.
std::string unescape(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape is seven characters long. For "_x005F_x000D_" the first seven give "_", and the
    // rest, "x000D_", no longer starts with "_x" and is copied as it is, so the result is the
    // literal text "_x000D_".
    if (text.substr(i, 2) == "_x" && i + 7 <= text.size() && text[i + 6] == '_') {
      unsigned value = 0;
      const auto r = std::from_chars(text.data() + i + 2, text.data() + i + 6, value, 16);
      // All four characters must be hex digits; otherwise the underscore is kept as ordinary text.
      // The step of 6 plus the loop's own increment passes the closing underscore.
      if (r.ec == std::errc{} && r.ptr == text.data() + i + 6) {
        append_utf8(out, value);
        i += 6;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// The text of a string item (<si> or <is>): its <t>, or its runs' <t>s; phonetic runs left out.
std::string item_text(pugi::xml_node item) {
  std::string text;
  for (pugi::xml_node c : item.children()) {
    const std::string_view name = local(c.name());
    if (name == "t") {
      text += c.text().get();
    } else if (name == "r") {
      text += child(c, "t").text().get();
    }
  }
  return unescape(text);
}

// Whether a number format code shows a date: d or y, or m without h or s (minutes), outside
// quoted text, [brackets] and escaped characters.
bool is_date_code(std::string_view code) {
  bool day_or_year = false, month = false, time = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    // Setting this bit lowercases ASCII letters, so "DD-MM-YYYY" and "dd-mm-yyyy" are judged
    // alike.
    const char c = static_cast<char>(code[i] | 0x20);
    if (code[i] == '"') {
      // Jumps to the closing quote, so the d in 0 "days" does not count. With no closing quote the
      // scan stops and the flags found so far decide.
      i = code.find('"', i + 1);
      if (i == std::string_view::npos) break;
    } else if (code[i] == '[') {
      i = code.find(']', i + 1);
      if (i == std::string_view::npos) break;
    } else if (code[i] == '\\' || code[i] == '_' || code[i] == '*') {
      ++i;
    } else if (c == 'd' || c == 'y') {
      day_or_year = true;
    } else if (c == 'm') {
      month = true;
    } else if (c == 'h' || c == 's') {
      time = true;
    }
  }
  // An m alone is ambiguous: "mmm" sets only month and is a date, while "hh:mm" sets time as well
  // and is not.
  return day_or_year || (month && !time);
}

// Judges by number alone, for ids that a workbook uses without spelling out a format code.
// date_styles lets a numFmts entry with the same id override the answer.
bool is_date_format_id(unsigned id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// For each cell style (cellXfs index), whether its number format is a date format.
std::vector<bool> date_styles(zip_t* archive, std::string_view path) {
  std::optional<std::string> bytes = read_part(archive, path, "xl/styles.xml");
  // Without a styles part the list is empty, and read_row then leaves every numeric cell a number.
  if (!bytes) return {};
  pugi::xml_document doc;
  parse(doc, *bytes, path, "xl/styles.xml");
  const pugi::xml_node sheet = child(doc, "styleSheet");
  std::vector<std::pair<unsigned, bool>> custom;
  for (pugi::xml_node f : child(sheet, "numFmts").children()) {
    custom.emplace_back(std::strtoul(attribute(f, "numFmtId"), nullptr, 10),
                        is_date_code(attribute(f, "formatCode")));
  }
  std::vector<bool> dates;
  for (pugi::xml_node xf : child(sheet, "cellXfs").children()) {
    const unsigned id = std::strtoul(attribute(xf, "numFmtId"), nullptr, 10);
    bool date = is_date_format_id(id);
    for (const auto& [custom_id, custom_date] : custom) {
      // The workbook's own definition wins over the built-in ranges; if an id is defined twice,
      // the last one counts.
      if (custom_id == id) date = custom_date;
    }
    dates.push_back(date);
  }
  return dates;
}

std::vector<std::string> shared_strings(zip_t* archive, std::string_view path) {
  std::optional<std::string> bytes = read_part(archive, path, "xl/sharedStrings.xml");
  if (!bytes) return {};
  pugi::xml_document doc;
  parse(doc, *bytes, path, "xl/sharedStrings.xml");
  std::vector<std::string> strings;
  for (pugi::xml_node si : child(doc, "sst").children()) {
    // A cell names its string by position among the si elements, so even an empty one must be
    // kept, or all later indexes would shift.
    if (local(si.name()) == "si") strings.push_back(item_text(si));
  }
  return strings;
}

// One sheet as the workbook lists it. The part stays empty when no relationship carries the
// sheet's id.
struct SheetEntry {
  std::string name, part;
  bool visible = true;
};

// The workbook's sheets with their parts, in order; whether it counts dates from 1904.
std::vector<SheetEntry> sheet_list(zip_t* archive, std::string_view path, bool& system_1904) {
  std::optional<std::string> book = read_part(archive, path, "xl/workbook.xml");
  if (!book) {
    fail_file(path,
              "is not a CSV, XLSX or XLS file (a zip archive without a workbook). Export the "
              "ledger or register from your books as CSV or Excel and choose that file.");
  }
  pugi::xml_document doc;
  parse(doc, *book, path, "xl/workbook.xml");
  const pugi::xml_node workbook = child(doc, "workbook");
  const std::string_view date1904 = attribute(child(workbook, "workbookPr"), "date1904");
  system_1904 = date1904 == "1" || date1904 == "true";
  std::optional<std::string> rels_bytes = read_part(archive, path, "xl/_rels/workbook.xml.rels");
  if (!rels_bytes) fail_damaged(path, "no xl/_rels/workbook.xml.rels");
  pugi::xml_document rels;
  parse(rels, *rels_bytes, path, "xl/_rels/workbook.xml.rels");
  std::vector<SheetEntry> sheets;
  for (pugi::xml_node s : child(workbook, "sheets").children()) {
    SheetEntry entry{attribute(s, "name"), ""};
    const std::string_view state = attribute(s, "state");
    // A missing or unknown state counts as visible; only the two hidden states do not.
    entry.visible = state != "hidden" && state != "veryHidden";
    const std::string_view id = attribute(s, "id");
    for (pugi::xml_node r : child(rels, "Relationships").children()) {
      if (attribute(r, "Id") != id) continue;
      const std::string_view target = attribute(r, "Target");
      // Targets are relative to xl/ unless they start with a slash: "worksheets/sheet1.xml" and
      // "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml", since zip entry names
      // have no leading slash.
      entry.part =
          target.starts_with('/') ? std::string(target.substr(1)) : "xl/" + std::string(target);
    }
    sheets.push_back(std::move(entry));
  }
  return sheets;
}

// Turns the letters of a cell reference into a zero-based column: for "AB12", A gives 1, then 1 *
// 26 + 2 = 28, less one is 27. At most three letters are read, which caps the result at 18277
// (ZZZ). Without a leading capital letter the fallback is returned.
std::size_t column_of(std::string_view ref, std::size_t fallback) {
  std::size_t column = 0, letters = 0;
  while (letters < ref.size() && ref[letters] >= 'A' && ref[letters] <= 'Z' && letters < 3) {
    column = column * 26 + static_cast<std::size_t>(ref[letters] - 'A' + 1);
    ++letters;
  }
  return letters == 0 ? fallback : column - 1;
}

// Borrows the two lists by reference, so they must outlive it; read_xlsx keeps both as locals
// until the rows are read.
struct SheetContext {
  const std::vector<std::string>& strings;
  const std::vector<bool>& dates;
  bool system_1904 = false;
};

// Appends the row element r (and blank rows for the row numbers it skips) to table.
void read_row(pugi::xml_node r, const SheetContext& context, std::size_t& last_row, Table& table) {
  const std::vector<std::string>& strings = context.strings;
  const std::vector<bool>& dates = context.dates;
  const bool system_1904 = context.system_1904;
  const std::size_t number = std::strtoull(attribute(r, "r"), nullptr, 10);
  // A number that is missing, goes backwards or exceeds the limit is replaced by the next one in
  // sequence. After row 3, r="6" adds blank rows 4 and 5 first, while r="2" is taken as row 4. So
  // table.rows[i] always holds row i + 1, and a huge number cannot fill the table with blanks.
  const std::size_t row_number = number > last_row && number <= MAX_ROW ? number : last_row + 1;
  while (last_row + 1 < row_number) table.rows.push_back(TableRow{++last_row, {}});
  last_row = row_number;
  TableRow row{row_number, {}};
  row.cells.reserve(table.rows.empty() ? 8 : table.rows.back().cells.size());
  std::size_t column = 0;
  for (pugi::xml_node c : r.children()) {
    if (local(c.name()) != "c") continue;
    // A cell without a reference goes one to the right of the cell before it. The increment below
    // happens before any cell is skipped, so dropped cells still take up their column.
    column = column_of(attribute(c, "r"), column);
    Cell cell;
    cell.column = column++;
    const std::string_view type = attribute(c, "t");
    const char* value = child(c, "v").text().get();
    if (type == "s") {
      const std::size_t index = std::strtoull(value, nullptr, 10);
      // An empty value would otherwise parse as 0 and pick up the first shared string.
      if (*value == '\0' || index >= strings.size()) continue;
      cell.text = strings[index];
    } else if (type == "inlineStr") {
      cell.text = item_text(child(c, "is"));
    } else if (type == "b") {
      cell.text = std::string_view(value) == "1" ? "TRUE" : "FALSE";
    } else if (type == "str" || type == "e") {
      cell.text = unescape(value);
    } else if (type == "d") {
      cell.text = value;
      if (const auto date = parse_date(value)) cell.kind = Cell::Kind::date, cell.date = *date;
    } else {
      const std::string_view v = trim(value);
      if (v.empty()) continue;
      double number_value = 0;
      const auto parsed = std::from_chars(v.data(), v.data() + v.size(), number_value);
      cell.text = std::string(v);
      // The whole value must be consumed, so "12abc" stays text instead of becoming 12. from_chars
      // ignores the locale, so the decimal point is always a dot.
      if (parsed.ec != std::errc{} || parsed.ptr != v.data() + v.size()) {
        row.cells.push_back(std::move(cell));  // not a number after all: keep the text
        continue;
      }
      cell.kind = Cell::Kind::number;
      cell.number = number_value;
      // A cell without a style attribute parses as 0 and so takes the first style. When the serial
      // gives no date the cell remains a number; either way its text stays as written in the file.
      const std::size_t style = std::strtoull(attribute(c, "s"), nullptr, 10);
      if (style < dates.size() && dates[style]) {
        if (const auto date = excel_serial_date(number_value, system_1904)) {
          cell.kind = Cell::Kind::date;
          cell.date = *date;
        }
      }
    }
    if (cell.kind == Cell::Kind::text && trim(cell.text).empty()) continue;
    row.cells.push_back(std::move(cell));
  }
  table.rows.push_back(std::move(row));
}

// Reads the sheet's rows one <row> element at a time: a document of the whole sheet would hold
// a node per cell and value, several times the sheet's size, where one row's document is reused.
// Text in XML cannot hold a raw '<', so the row tags found between <sheetData> and its end are
// the rows'.
void read_rows(std::string& xml, std::string_view path, const SheetContext& context, Table& table) {
  // Looks for the name directly after "<" or ":", so the same word elsewhere, such as within
  // another name, is passed over.
  std::size_t at = xml.find("sheetData");
  while (at != std::string::npos && at > 0 && xml[at - 1] != '<' && xml[at - 1] != ':') {
    at = xml.find("sheetData", at + 1);
  }
  if (at == std::string::npos) fail_damaged(path, "a sheet without sheetData");
  const std::size_t open = xml.rfind('<', at);
  const std::string prefix = xml.substr(open + 1, at - open - 1);  // "" or "x:"
  const std::size_t data_end = xml.find("</" + prefix + "sheetData", at);
  const std::string row_open = "<" + prefix + "row", row_close = "</" + prefix + "row>";
  pugi::xml_document doc;
  std::size_t last_row = 0;
  // When nothing is found, at becomes npos, which is not less than any data_end, so the loop ends
  // even if the closing tag is absent and data_end is npos itself.
  for (at = xml.find(row_open, at); at < data_end; at = xml.find(row_open, at)) {
    const char after = at + row_open.size() < xml.size() ? xml[at + row_open.size()] : '\0';
    if (after != ' ' && after != '>' && after != '/' && after != '\t' && after != '\n' &&
        after != '\r') {
      at += row_open.size();  // <rowBreaks> and the like
      continue;
    }
    const std::size_t tag_end = xml.find('>', at);
    if (tag_end == std::string::npos) fail_damaged(path, "a row cut short");
    std::size_t end = tag_end + 1;
    // A self-closing row such as <row r="5"/> has no closing tag; searching for one would swallow
    // the next row.
    if (xml[tag_end - 1] != '/') {
      end = xml.find(row_close, tag_end);
      if (end == std::string::npos) fail_damaged(path, "a row cut short");
      end += row_close.size();
    }
    // Parsing overwrites only the bytes of this row, and the scan resumes at its end, so altered
    // text is never searched. Each load discards the previous row's nodes, which is fine because
    // read_row copies what it keeps. A prefix declared outside the row does no harm, as pugixml
    // does not resolve namespaces.
    const pugi::xml_parse_result result = doc.load_buffer_inplace(
        xml.data() + at, end - at, pugi::parse_default, pugi::encoding_utf8);
    if (!result) fail_damaged(path, std::string("a row: ") + result.description());
    read_row(doc.first_child(), context, last_row, table);
    at = end;
  }
}

}  // namespace

Table read_xlsx(const SourceFile& source, const std::optional<std::string>& sheet) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the bytes. It reads them from where they are, so source must
  // outlive the archive.
  zip_source_t* buffer =
      zip_source_buffer_create(source.bytes.data(), source.bytes.size(), 0, &error);
  if (!buffer) fail_damaged(source.path, zip_error_strerror(&error));
  Archive archive(zip_open_from_source(buffer, ZIP_RDONLY, &error), zip_discard);
  if (!archive) {
    // libzip takes over the buffer source only when opening succeeds; after a failure it is still
    // ours to free.
    zip_source_free(buffer);
    fail_damaged(source.path, zip_error_strerror(&error));
  }
  zip_error_fini(&error);
  bool system_1904 = false;
  const std::vector<SheetEntry> sheets = sheet_list(archive.get(), source.path, system_1904);
  std::size_t chosen = sheets.size();
  if (sheet) {
    std::vector<std::string> names;
    for (const SheetEntry& s : sheets) names.push_back(s.name);
    chosen = find_sheet(names, *sheet);
    // find_sheet reports no match as the number of names. A hidden sheet can be chosen by name;
    // only the default choice below skips hidden ones.
    if (chosen == sheets.size()) fail_no_sheet(source.path, *sheet, names);
  } else {
    for (chosen = 0; chosen < sheets.size() && !sheets[chosen].visible;) ++chosen;
    if (chosen == sheets.size()) fail_damaged(source.path, "no visible sheet");
  }
  std::optional<std::string> bytes =
      read_part(archive.get(), source.path, sheets[chosen].part.c_str());
  if (!bytes) fail_damaged(source.path, "sheet \"" + sheets[chosen].name + "\" is missing");
  const std::vector<std::string> strings = shared_strings(archive.get(), source.path);
  const std::vector<bool> dates = date_styles(archive.get(), source.path);
  Table table;
  table.file = source.path;
  table.format = BooksFormat::xlsx;
  read_rows(*bytes, source.path, SheetContext{strings, dates, system_1904}, table);
  return table;
}

}  // namespace form26as
