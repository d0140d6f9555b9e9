// Rows written in the library's place (direct_rows.h) hold the very bytes the library writes for
// the same cells: one sheet of awkward cells is written both ways and the parts compared whole.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "helpers.h"
#include "workbook/table.h"
#include "workbook/xlsx_out.h"

namespace form26as {
namespace {

using namespace std::string_literals;
using testing::ScratchDir;

// Texts the library escapes, keeps the spaces of, cuts, or passes through as they are.
std::vector<std::string> awkward_texts() {
  std::vector<std::string> texts = {"plain",
                                    "a&b<c>d&amp;",
                                    "\"quoted\" 'single'",
                                    " lead",
                                    "trail ",
                                    "\tlead",
                                    "trail\t",
                                    "\nlead",
                                    "trail\n",
                                    "\rlead",
                                    "trail\r",
                                    "\vlead",
                                    "trail\f",
                                    "&lead",
                                    "trail>",
                                    "  ",
                                    "₹ १२३ 😀 ünïcödé",
                                    "\xC2\xA0nbsp\xC2\xA0",
                                    "_x0041_ as typed",
                                    "\xEF\xBF\xBE",
                                    "bad \xff utf8 \xC3",
                                    "a\0b"s,
                                    "\0lead"s,
                                    "",
                                    "del\x7f",
                                    "=1+2",
                                    "-4.5",
                                    std::string(32767, 'x'),
                                    std::string(3000, '&')};
  for (int c = 1; c < 0x20; ++c) texts.push_back("a" + std::string(1, static_cast<char>(c)) + "b");
  return texts;
}

// Numbers of every shape "%.16G" lays out: whole and fractional, a tie at the sixteenth digit,
// exponents both ways, a signed zero, the extremes.
const std::vector<double> NUMBERS = {0.0,
                                     -0.0,
                                     1.0,
                                     -1.0,
                                     0.1,
                                     0.1 + 0.2,
                                     2.5,
                                     12345.675,
                                     -7.05,
                                     1e15,
                                     1e16,
                                     1.5e16,
                                     123456789012345678.0,
                                     1125899906842624.5,
                                     1e-5,
                                     0.0001,
                                     0.00012345,
                                     5e-324,
                                     DBL_MAX,
                                     -DBL_MAX,
                                     1.0 / 3,
                                     99999999999999.99};

// A sheet of every awkward text and number in cells with and without a style, around the rows
// the library must write itself: a title with a height and a merge, a formula in between.
Sheet awkward_sheet() {
  Sheet sheet = make_sheet("Awkward");
  Style bold;
  bold.font = Font{"Arial", true, "", 10, false};
  Style money = bold;
  money.numfmt = std::string("#,##0.00");
  money.border = true;
  Style blank_only;  // a style no cell with a value has
  blank_only.fill = std::string("DDDDDD");
  const std::uint32_t b = intern_style(sheet, bold), m = intern_style(sheet, money),
                      e = intern_style(sheet, blank_only);

  merge(sheet, Range{1, 1, 1, 6});
  set_value(sheet, 1, 1, Value(std::string("Title")));
  set_style(sheet, 1, 1, b);
  set_row_height(sheet, 1, 22);
  int row = 2;
  for (const std::string& text : awkward_texts()) {
    set_value(sheet, row, 1, Value(text));
    set_style(sheet, row, 1, b);
    set_value(sheet, row, 2, Value(text));  // no style
    set_style(sheet, row, 4, e);            // a blank with a style
    set_value(sheet, row, 5, Value(std::int64_t{row} * -1000003));
    set_style(sheet, row, 5, m);
    ++row;
  }
  set_formula(sheet, row, 3, "=SUM(E2:E" + std::to_string(row - 1) + ")", 1.0);
  set_style(sheet, row, 3, m);
  ++row;
  for (double x : NUMBERS) {
    set_value(sheet, row, 3, Value(x));
    set_style(sheet, row, 3, m);
    set_value(sheet, row, 6, Value(x));  // no style
    ++row;
  }
  return sheet;
}

// Where two parts first differ, with a little of each around it (the parts are long).
std::string first_difference(const std::string& ours, const std::string& library) {
  std::size_t at = 0;
  while (at < ours.size() && at < library.size() && ours[at] == library[at]) ++at;
  const std::size_t from = at < 80 ? 0 : at - 80;
  return "at byte " + std::to_string(at) + "\nours:    " + ours.substr(from, 160) +
         "\nlibrary: " + library.substr(from, 160);
}

struct Written {
  std::string sheet_xml, styles_xml;
  std::size_t direct_rows = 0;
};

// Writes sheet alone into a book at path, in batches of rows, either way.
Written write_book(const std::string& path, Sheet sheet, bool direct, bool prepared, int batch) {
  XlsxBook book = open_book(path, path);
  lxw_worksheet* ws = add_sheet(book, sheet.name);
  if (prepared) prepare_formats(book, sheet);
  SheetStream stream = start_sheet(book, ws);
  stream.write_direct = direct;
  const int last = static_cast<int>(sheet.rows.size());
  for (int through = batch; through < last; through += batch) write_rows(stream, sheet, through);
  finish_sheet(stream, std::move(sheet));
  const std::size_t rows = stream.direct.written;
  close_book(book);
  return {xlsx::read_part(path, "xl/worksheets/sheet1.xml"), xlsx::read_part(path, "xl/styles.xml"),
          rows};
}

TEST(DirectRows, WriteTheLibrarysBytesForEveryCell) {
  struct Case {
    bool prepared;  // the formats' places fixed before the rows (a sheet on a second thread)
    int batch;
  };
  for (const Case& c : {Case{true, 1000}, Case{false, 1000}, Case{false, 3}, Case{true, 1}}) {
    SCOPED_TRACE("prepared " + std::to_string(c.prepared) + ", batch " + std::to_string(c.batch));
    ScratchDir dir;
    const Sheet sheet = awkward_sheet();
    const Written library = write_book(dir.file("library.xlsx"), sheet, false, c.prepared, c.batch);
    const Written ours = write_book(dir.file("ours.xlsx"), sheet, true, c.prepared, c.batch);
    EXPECT_EQ(library.direct_rows, 0u);
    // All but the title, the formula and (formats not fixed yet) the first rows of each style.
    EXPECT_GT(ours.direct_rows, sheet.rows.size() - 5);
    EXPECT_TRUE(ours.sheet_xml == library.sheet_xml)
        << first_difference(ours.sheet_xml, library.sheet_xml);
    EXPECT_TRUE(ours.styles_xml == library.styles_xml)
        << first_difference(ours.styles_xml, library.styles_xml);
  }
}

// Texts of columns marked for the shared strings (Sheet::shared_text) read back as the library's
// own cells of them: the same text, kind and style in every cell, each distinct text once in the
// list and every use counted.
TEST(DirectRows, SharedTextsReadBackAsTheTextsTheLibraryWritesIntoItsCells) {
  ScratchDir dir;
  Sheet sheet = awkward_sheet();
  sheet.shared_text = {true, true};  // the two text columns
  const Written library = write_book(dir.file("library.xlsx"), sheet, false, true, 1000);
  const Written ours = write_book(dir.file("ours.xlsx"), sheet, true, true, 1000);
  EXPECT_EQ(library.sheet_xml.find("t=\"s\""), std::string::npos);
  EXPECT_NE(ours.sheet_xml.find("t=\"s\""), std::string::npos);

  const xlsx::Workbook library_book = xlsx::read_xlsx(dir.file("library.xlsx"));
  const xlsx::Workbook our_book = xlsx::read_xlsx(dir.file("ours.xlsx"));
  const xlsx::Sheet& a = library_book.sheets.at(0);
  const xlsx::Sheet& b = our_book.sheets.at(0);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (const auto& [at, cell] : a.cells) {
    ASSERT_TRUE(b.cells.count(at)) << at.first << "," << at.second;
    const xlsx::Cell& other = b.cells.at(at);
    EXPECT_EQ(cell.kind, other.kind) << at.first << "," << at.second;
    EXPECT_EQ(cell.text, other.text) << at.first << "," << at.second;
    EXPECT_EQ(cell.number, other.number) << at.first << "," << at.second;
    EXPECT_EQ(cell.style.numfmt, other.style.numfmt) << at.first << "," << at.second;
    EXPECT_EQ(cell.style.horizontal, other.style.horizontal) << at.first << "," << at.second;
    EXPECT_EQ(cell.style.wrap, other.style.wrap) << at.first << "," << at.second;
  }

  // Each text written twice a row (two columns), the same texts in both: the list holds each once.
  std::size_t uses = 0, from = 0;
  while ((from = ours.sheet_xml.find("t=\"s\"", from)) != std::string::npos) ++uses, ++from;
  const std::string list = xlsx::read_part(dir.file("ours.xlsx"), "xl/sharedStrings.xml");
  EXPECT_NE(list.find("count=\"" + std::to_string(uses) + "\""), std::string::npos)
      << list.substr(0, 300);
  EXPECT_NE(list.find("uniqueCount=\"" + std::to_string(uses / 2) + "\""), std::string::npos)
      << list.substr(0, 300);
}

struct TableWritten {
  std::string sheet_xml, styles_xml, strings_xml;
  std::size_t plain_rows = 0;  // rows written straight from their values
};

// Writes a table of awkward values alone into a book at path, its rows straight from their
// values (write_plain_row) or through the model; its formats fixed beforehand or not.
TableWritten write_table_book(const std::string& path, bool plain, bool prepared) {
  const std::vector<std::string> texts = awkward_texts();
  const std::vector<std::string> headers = {"Text", "Shared", "Number", "Blank", "Whole"};
  const std::vector<bool> text_only = {true, true, false, false, false};
  XlsxBook book = open_book(path, path);
  lxw_worksheet* ws = add_sheet(book, "Table");
  if (prepared) {
    Sheet sample = make_sheet("sample");
    TableWriter t = start_table(sample, 1, headers, 1, "title", {}, std::nullopt, text_only);
    std::vector<Value>& v = next_row_values(t);
    v[0] = Value(std::string("x"));
    v[2] = Value(1.5);
    add_row(t);
    finish_table(t);
    prepare_formats(book, sample);
  }
  Sheet sheet = make_sheet("Table");
  sheet.shared_text = {false, true};
  set_row_height(sheet, 40, 30);  // a data row the library must write itself
  SheetStream stream = start_sheet(book, ws);
  TableWritten out;
  const std::size_t count = 1100;  // more than a batch
  TableWriter t = start_table(
      sheet, 1, headers, count, "title",
      [&stream](Sheet& s, int through) { write_rows(stream, s, through); }, std::nullopt,
      text_only);
  if (plain) {
    t.plain_rows = [&](Sheet& s, int row, const std::vector<Value>& values,
                       const std::vector<std::uint32_t>& styles) {
      const bool written = write_plain_row(stream, s, row, values, styles);
      out.plain_rows += written;
      return written;
    };
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<Value>& v = next_row_values(t);
    v[0] = Value(texts[i % texts.size()]);
    v[1] = Value(texts[(i * 7) % texts.size()]);
    v[2] = i % 5 == 0 ? Value(std::string("1,234.50")) : Value(static_cast<double>(i) / 3);
    v[3] = i % 2 ? Value() : Value(std::string());
    v[4] = Value(static_cast<std::int64_t>(i) - 500);
    add_row(t);
  }
  autosize(sheet, finish_table(t).widths);
  finish_sheet(stream, std::move(sheet));
  close_book(book);
  out.sheet_xml = xlsx::read_part(path, "xl/worksheets/sheet1.xml");
  out.styles_xml = xlsx::read_part(path, "xl/styles.xml");
  out.strings_xml = xlsx::read_part(path, "xl/sharedStrings.xml");
  return out;
}

TEST(DirectRows, TableRowsWrittenStraightFromTheirValuesHoldTheModelsBytes) {
  for (const bool prepared : {true, false}) {
    SCOPED_TRACE(prepared ? "formats fixed beforehand" : "formats fixed as rows go out");
    ScratchDir dir;
    const TableWritten model = write_table_book(dir.file("model.xlsx"), false, prepared);
    const TableWritten plain = write_table_book(dir.file("plain.xlsx"), true, prepared);
    // All but the row with a height, and, until the formats are fixed, the first rows.
    EXPECT_GT(plain.plain_rows, 1100u - 5);
    EXPECT_LT(plain.plain_rows, 1100u);
    EXPECT_TRUE(plain.sheet_xml == model.sheet_xml)
        << first_difference(plain.sheet_xml, model.sheet_xml);
    EXPECT_EQ(plain.styles_xml, model.styles_xml);
    EXPECT_EQ(plain.strings_xml, model.strings_xml);
  }
}

}  // namespace
}  // namespace form26as
