#include "workbook/build_workbook.h"

#include "workbook/consolidated.h"
#include "workbook/index_sheet.h"
#include "workbook/part_sheet.h"
#include "workbook/save.h"
#include "workbook/xlsx_out.h"

namespace form26as {

namespace {

// Drops the unfinished workbook and the temporary file unless the save went through.
struct Cleanup {
  XlsxBook& book;
  std::string tmp;
  bool saved = false;
  ~Cleanup() {
    discard_book(book);
    if (!saved) remove_temp(tmp);
  }
};

// Writes one finished sheet and lets its memory go.
void emit(XlsxBook& book, Sheet sheet) {
  sheet.gridlines = true;
  lxw_worksheet* ws = add_sheet(book, sheet.name);
  write_sheet(book, ws, std::move(sheet));
}

WorkbookResult build(const PartRows& part_rows, PartRows* release, const Meta& meta,
                     const std::string& out_path) {
  ensure_writable(out_path);
  const std::string tmp = make_temp_beside(out_path);
  XlsxBook book;
  Cleanup cleanup{book, tmp};
  book = open_book(tmp, out_path);

  // The library cannot move a sheet: the Index sheet is added first and filled last.
  lxw_worksheet* index_ws = add_sheet(book, "Index");

  WorkbookResult result;
  // The raw rows are not needed once parsed: when they may go, each goes as soon as it is read.
  result.parsed = release ? parse_parts(std::move(*release)) : parse_parts(part_rows);
  std::vector<Record> consolidated = consolidated_records(result.parsed);

  for (const ParsedPart& part : result.parsed) {
    if (part.transactions.empty()) continue;
    // Long parts go out in batches of rows as the table is built.
    SheetStream stream = start_sheet(book, add_sheet(book, "Part " + part.numeral));
    Sheet sheet = part_sheet(part, [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
    sheet.gridlines = true;
    finish_sheet(stream, std::move(sheet));
  }
  if (!consolidated.empty()) emit(book, consolidated_sheet(consolidated));

  Sheet index = index_sheet(result.parsed, meta);
  index.gridlines = true;
  write_sheet(book, index_ws, std::move(index));

  result.credit = credit_total(result.parsed);
  close_book(book);
  commit_temp(tmp, out_path);
  cleanup.saved = true;
  return result;
}

}  // namespace

WorkbookResult build_workbook(const PartRows& part_rows, const Meta& meta, const std::string& out_path) {
  return build(part_rows, nullptr, meta, out_path);
}

WorkbookResult build_workbook(PartRows&& part_rows, const Meta& meta, const std::string& out_path) {
  return build(part_rows, &part_rows, meta, out_path);
}

}  // namespace form26as
