#include "workbook/build_workbook.h"

#include <optional>

#include "workbook/consolidated.h"
#include "workbook/index_sheet.h"
#include "workbook/part_sheet.h"
#include "workbook/save.h"
#include "workbook/view_sheets.h"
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

// Second reading of a part: its sheet, written in batches of rows as its transactions come.
void write_part_sheet(XlsxBook& book, const Layout& layout, const PartSource& source,
                      const PartTally& tally, const PartColumns& columns) {
  const PartSpec& part = *tally.part;
  SheetStream stream = start_sheet(book, add_sheet(book, "Part " + std::string(part.id)));
  RecordReader reader = read_records(source, part);
  auto next = [&]() -> const Record& {
    Made made = next_record(reader);
    while (made == Made::party) made = next_record(reader);
    if (made == Made::nothing) {
      throw WorkbookError("cannot write " + book.target + ": Part " + std::string(part.id) +
                          " gave fewer transactions on its second reading");
    }
    return reader.record;
  };
  Sheet sheet = part_sheet(layout, part, columns, tally.transactions, next,
                           [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

bool is_nested(const PartTally& part) { return !is_flat(*part.part); }

// Third reading, of the nested parts' parties only: the Consolidated sheet, in batches of rows.
void write_consolidated_sheet(XlsxBook& book, const PartSource& source, const Tally& tally) {
  std::size_t count = 0;
  for (const PartTally& part : tally.parts) count += is_nested(part) ? part.parties : 0;
  if (count == 0) return;
  SheetStream stream = start_sheet(book, add_sheet(book, "Consolidated"));
  std::size_t k = 0;      // the part being read
  std::size_t party = 0;  // the party of that part
  std::optional<RecordReader> reader;
  Record record;
  auto next = [&]() -> const Record& {
    for (; k < tally.parts.size(); ++k, reader.reset(), party = 0) {
      const PartTally& part = tally.parts[k];
      if (!is_nested(part)) continue;
      if (!reader) reader = read_records(source, *part.part);
      Made made = next_record(*reader);
      while (made == Made::transaction) made = next_record(*reader);
      if (made == Made::party && party < part.party_transactions.size()) {
        record = consolidated_record(*part.part, party_line(reader->record), part.party_transactions[party++]);
        return record;
      }
    }
    throw WorkbookError("cannot write " + book.target + ": the parts gave fewer parties on their last reading");
  };
  Sheet sheet = consolidated_sheet(count, next, [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

bool has_parties_for_quarters(const PartTally& part) { return is_credit(*part.part) && !is_flat(*part.part); }

// The By Section sheet, from the sums gathered while the parts were tallied.
void write_section_sheet(XlsxBook& book, const ViewTally& views) {
  const std::vector<SectionRow> rows = section_rows(views);
  if (rows.empty()) return;
  Sheet sheet = section_sheet(rows, views.fy_start);
  sheet.gridlines = true;
  write_sheet(book, add_sheet(book, "By Section"), std::move(sheet));
}

// A fourth reading, of the credit parts only: each party with its own transactions' quarters,
// one party at a time, for the By Quarter sheet.
void write_quarter_sheet(XlsxBook& book, const PartSource& source, const Tally& tally, std::optional<int> fy_start) {
  std::size_t count = 0;
  for (const PartTally& part : tally.parts) count += has_parties_for_quarters(part) ? part.parties : 0;
  if (count == 0) return;
  SheetStream stream = start_sheet(book, add_sheet(book, "By Quarter"));
  std::size_t k = 0;
  std::optional<PartyQuarterReader> reader;
  PartyQuarters party;
  auto next = [&](const PartSpec*& part) -> const PartyQuarters& {
    for (; k < tally.parts.size(); ++k, reader.reset()) {
      if (!has_parties_for_quarters(tally.parts[k])) continue;
      if (!reader) reader = read_party_quarters(source, *tally.parts[k].part, fy_start);
      if (next_party_quarters(*reader, party)) {
        part = tally.parts[k].part;
        return party;
      }
    }
    throw WorkbookError("cannot write " + book.target + ": the credit parts gave fewer parties on their last reading");
  };
  Sheet sheet = quarter_sheet(count, next, fy_start, [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

}  // namespace

BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                     const std::string& out_path, const Checks& document) {
  ensure_writable(out_path);
  const std::string tmp = make_temp_beside(out_path);
  XlsxBook book;
  Cleanup cleanup{book, tmp};
  book = open_book(tmp, out_path);

  // The library cannot move a sheet: the Index sheet is added first and filled last.
  lxw_worksheet* index_ws = add_sheet(book, "Index");

  std::vector<PartColumns> columns(layout.parts.size());
  ViewTally views = start_views(layout, financial_year_start(meta));
  Tally tally = tally_statement(layout, source, [&columns, &views](std::size_t k, const Record& txn) {
    add_columns(columns[k], txn);
    add_transaction(views, k, txn);
  });

  for (std::size_t k = 0; k < tally.parts.size(); ++k) {
    if (tally.parts[k].transactions > 0) write_part_sheet(book, layout, source, tally.parts[k], columns[k]);
  }
  write_consolidated_sheet(book, source, tally);
  write_section_sheet(book, views);
  write_quarter_sheet(book, source, tally, views.fy_start);
  std::vector<StatusTotal> status = status_totals(views);

  Checks checks = document;
  merge_checks(checks, all_checks(tally));
  Sheet index = index_sheet(tally, meta, checks, status);
  index.gridlines = true;
  write_sheet(book, index_ws, std::move(index));

  close_book(book);
  commit_temp(tmp, out_path);
  cleanup.saved = true;
  return BuiltWorkbook{std::move(tally), std::move(status)};
}

}  // namespace form26as
