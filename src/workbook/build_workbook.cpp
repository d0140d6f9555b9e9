#include "workbook/build_workbook.h"

#include <optional>

#include "statement/catalogue.h"
#include "statement/part_parser.h"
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

// A part's parser over the rows of a cursor, one record at a time.
struct RecordReader {
  RowCursor cursor;
  PartParser parser;
  Record record;  // the record last read
};

// A reader at the first row of a part.
RecordReader read_records(const PartSource& source, const std::string& numeral) {
  RecordReader reader{source(numeral), {}, {}};
  reader.parser.flat = numeral == "X";
  return reader;
}

// The kind of the part's next record, which is left in reader.record; nothing after the last row.
Made next_record(RecordReader& reader) {
  while (const RawRow* raw = reader.cursor()) {
    Made made = read_row(reader.parser, compress(*raw), reader.record);
    if (made != Made::nothing) return made;
  }
  return Made::nothing;
}

// First reading of a part: its counts, sums and the columns of its sheet.
PartTally gather(const PartSource& source, const std::string& numeral, PartColumns& columns) {
  PartTally tally;
  tally.numeral = numeral;
  RecordReader reader = read_records(source, numeral);
  for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader)) {
    if (made == Made::party) {
      add_party(tally, reader.record);
    } else {
      add_columns(columns, reader.record);
      add_transaction(tally, reader.record);
    }
  }
  return tally;
}

// Second reading of a part: its sheet, written in batches of rows as its transactions come.
void write_part_sheet(XlsxBook& book, const PartSource& source, const PartTally& tally,
                      const PartColumns& columns) {
  SheetStream stream = start_sheet(book, add_sheet(book, "Part " + tally.numeral));
  RecordReader reader = read_records(source, tally.numeral);
  auto next = [&]() -> const Record& {
    Made made = next_record(reader);
    while (made == Made::party) made = next_record(reader);
    if (made == Made::nothing) {
      throw WorkbookError("cannot write " + book.target + ": Part " + tally.numeral +
                          " gave fewer transactions on its second reading");
    }
    return reader.record;
  };
  Sheet sheet = part_sheet(tally.numeral, columns, tally.transactions, next,
                           [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

// Third reading, of the block parts' parties only: the Consolidated sheet, in batches of rows.
void write_consolidated_sheet(XlsxBook& book, const PartSource& source, const Tally& tally) {
  std::size_t count = 0;
  for (const PartTally& part : tally) count += part.numeral == "X" ? 0 : part.parties;
  if (count == 0) return;
  SheetStream stream = start_sheet(book, add_sheet(book, "Consolidated"));
  std::size_t k = 0;  // the part being read
  std::optional<RecordReader> reader;
  Record record;
  auto next = [&]() -> const Record& {
    for (; k < tally.size(); ++k, reader.reset()) {
      if (tally[k].numeral == "X") continue;
      if (!reader) reader = read_records(source, tally[k].numeral);
      Made made = next_record(*reader);
      while (made == Made::transaction) made = next_record(*reader);
      if (made == Made::party) {
        record = consolidated_record(tally[k], reader->record);
        return record;
      }
    }
    throw WorkbookError("cannot write " + book.target + ": the parts gave fewer parties on their last reading");
  };
  Sheet sheet = consolidated_sheet(count, next, [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

}  // namespace

WorkbookResult build_workbook(const PartSource& source, const Meta& meta, const std::string& out_path) {
  ensure_writable(out_path);
  const std::string tmp = make_temp_beside(out_path);
  XlsxBook book;
  Cleanup cleanup{book, tmp};
  book = open_book(tmp, out_path);

  // The library cannot move a sheet: the Index sheet is added first and filled last.
  lxw_worksheet* index_ws = add_sheet(book, "Index");

  WorkbookResult result;
  std::vector<PartColumns> columns(PART_ORDER.size());
  for (std::size_t k = 0; k < PART_ORDER.size(); ++k) {
    result.parts.push_back(gather(source, std::string(PART_ORDER[k]), columns[k]));
  }

  for (std::size_t k = 0; k < result.parts.size(); ++k) {
    if (result.parts[k].transactions > 0) write_part_sheet(book, source, result.parts[k], columns[k]);
  }
  write_consolidated_sheet(book, source, result.parts);

  Sheet index = index_sheet(result.parts, meta);
  index.gridlines = true;
  write_sheet(book, index_ws, std::move(index));

  result.credit = credit_total(result.parts);
  close_book(book);
  commit_temp(tmp, out_path);
  cleanup.saved = true;
  return result;
}

WorkbookResult build_workbook(const PartRows& part_rows, const Meta& meta, const std::string& out_path) {
  return build_workbook(source_of(part_rows), meta, out_path);
}

}  // namespace form26as
