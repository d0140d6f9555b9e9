#include "workbook/build_workbook.h"

#include <future>
#include <optional>

#include "workbook/consolidated.h"
#include "workbook/index_sheet.h"
#include "workbook/part_sheet.h"
#include "workbook/pending_book.h"
#include "workbook/recon_sheets.h"
#include "workbook/save.h"
#include "workbook/verify_book.h"
#include "workbook/view_sheets.h"
#include "workbook/xlsx_out.h"

namespace form26as {

namespace {

// Drops the unfinished workbook and its file (nameless: it goes when closed).
struct Cleanup {
  XlsxBook& book;
  PendingBook& pending;
  ~Cleanup() {
    discard_book(book);
    drop_pending(pending);
  }
};

// Second reading of a part: its sheet, written in batches of rows as its transactions come.
void write_part_sheet(XlsxBook& book, const Layout& layout, const PartSource& source,
                      const PartTally& tally, const PartColumns& columns) {
  const PartSpec& part = *tally.part;
  SheetStream stream = start_sheet(book, add_sheet(book, sheet_name(part)));
  RecordReader reader = read_records(source, layout, part);
  auto next = [&]() -> const Record& {
    Made made = next_record(reader);
    while (made == Made::party) made = next_record(reader);
    if (made == Made::nothing) {
      throw WorkbookError("cannot write " + book.target + ": " + sheet_name(part) +
                          " gave fewer transactions on its second reading");
    }
    return reader.record;
  };
  Sheet sheet = part_sheet(layout, part, columns, tally.transactions, next,
                           [&](Sheet& s, int through_row) { write_rows(stream, s, through_row); });
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

bool is_nested(const PartTally& part) {
  return !is_flat(*part.part);
}

bool is_credit_nested(const PartTally& part) {
  return is_credit(*part.part) && is_nested(part);
}

// A sheet written in batches of rows as its reading goes.
struct StreamedSheet {
  SheetStream stream;
  Sheet sheet;
  RowsDone rows_done() {
    return [this](Sheet& s, int through_row) { write_rows(stream, s, through_row); };
  }
  void finish() {
    sheet.gridlines = true;
    finish_sheet(stream, std::move(sheet));
  }
};

// Third reading, of the nested parts' parties: the Consolidated sheet and, from the same reading
// of the credit parts, the By Quarter sheet of each party's own transactions by quarter; between
// them the By Section sheet, from the sums the tally gathered. Each sheet only when it has rows.
void write_party_sheets(XlsxBook& book, const PartSource& source, const Tally& tally,
                        const ViewTally& views) {
  const Layout& layout = *tally.layout;
  std::size_t parties = 0, credit_parties = 0;
  for (const PartTally& part : tally.parts) {
    parties += is_nested(part) ? part.parties : 0;
    credit_parties += is_credit_nested(part) ? part.parties : 0;
  }
  // The library writes the sheets in the order they are added; each is filled in its own time.
  auto streamed = [&book](const std::string& name) {
    return StreamedSheet{start_sheet(book, add_sheet(book, name)), make_sheet(name)};
  };
  std::optional<StreamedSheet> consolidated, quarters;
  if (parties > 0) consolidated.emplace(streamed("Consolidated"));
  const std::vector<SectionRow> sections = section_rows(views);
  if (!sections.empty()) {
    Sheet sheet = section_sheet(sections, views.fy_start);
    sheet.gridlines = true;
    write_sheet(book, add_sheet(book, "By Section"), std::move(sheet));
  }
  if (credit_parties > 0) quarters.emplace(streamed("By Quarter"));
  if (!consolidated) return;

  ConsolidatedTable cons = start_consolidated(consolidated->sheet, parties, tally.credit_rows,
                                              consolidated->rows_done());
  std::optional<TableWriter> by_quarter;
  if (quarters)
    by_quarter =
        start_quarter_sheet(quarters->sheet, credit_parties, views.fy_start, quarters->rows_done());
  auto fewer = [&book]() {
    return WorkbookError("cannot write " + book.target +
                         ": the parts gave fewer parties on their last reading");
  };
  for (const PartTally& part : tally.parts) {
    if (!is_nested(part)) continue;
    const std::size_t count = part.party_transactions.size();
    if (is_credit_nested(part)) {
      PartyQuarterReader reader = read_party_quarters(source, layout, *part.part, views.fy_start);
      PartyQuarters party;
      for (std::size_t i = 0; i < count; ++i) {
        if (!next_party_quarters(reader, party)) throw fewer();
        add_consolidated(cons,
                         consolidated_record(*part.part, party.party, part.party_transactions[i]));
        add_party_quarters(*by_quarter, *part.part, party);
      }
    } else {
      RecordReader reader = read_records(source, layout, *part.part);
      for (std::size_t i = 0; i < count; ++i) {
        Made made = next_record(reader);
        while (made == Made::transaction) made = next_record(reader);
        if (made != Made::party) throw fewer();
        add_consolidated(cons,
                         consolidated_record(*part.part, party_line(reader.record, *layout.words),
                                             part.party_transactions[i]));
      }
    }
  }
  finish_consolidated(cons);
  consolidated->finish();
  if (quarters) {
    finish_quarter_sheet(*by_quarter);
    quarters->finish();
  }
}

}  // namespace

BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const std::string& out_path, const Checks& document,
                             const StatusLegend& legend, const std::optional<ReconRequest>& recon) {
  return build_workbook(layout, source, meta, plan_save(out_path), document, legend, recon);
}

BuiltWorkbook build_workbook(const Layout& layout, const PartSource& source, const Meta& meta,
                             const SavePlan& plan, const Checks& document,
                             const StatusLegend& legend, const std::optional<ReconRequest>& recon) {
  PendingBook pending = start_pending(plan);
  XlsxBook book;
  Cleanup cleanup{book, pending};
  book = open_book(pending.library_path, plan.shown, plan.folder);

  // The library cannot move a sheet: the Index sheet is added first and filled last.
  lxw_worksheet* index_ws = add_sheet(book, "Index");

  std::vector<PartColumns> columns(layout.parts.size());
  ViewTally views = start_views(layout, financial_year_start(meta));
  std::optional<StatementSide> side;
  if (recon) side.emplace(start_statement_side(layout, views.fy_start));
  Tally tally =
      tally_statement(layout, source, [&columns, &views, &side](std::size_t k, const Record& txn) {
        add_columns(columns[k], txn);
        add_transaction(views, k, txn);
        if (side) add_statement_line(*side, k, txn);
      });

  // The matching needs nothing but the statement's side, whole once the parts are tallied, and
  // the books: it runs on a second thread while the part and party sheets are written.
  std::future<Reconciliation> matching;
  if (recon) {
    matching = std::async(std::launch::async | std::launch::deferred, [&side, &recon] {
      static const std::vector<MapEntry> NO_MAP;
      return reconcile(std::move(*side), *recon->books, recon->map ? *recon->map : NO_MAP,
                       recon->tolerance);
    });
  }
  for (std::size_t k = 0; k < tally.parts.size(); ++k) {
    if (tally.parts[k].transactions > 0)
      write_part_sheet(book, layout, source, tally.parts[k], columns[k]);
  }
  write_party_sheets(book, source, tally, views);
  std::vector<StatusTotal> status = status_totals(views, legend);

  Checks checks = statement_checks(document, tally);
  std::optional<Reconciliation> reconciliation;
  if (recon) {
    reconciliation = matching.get();
    write_recon_sheets(book, *reconciliation, views.fy_start);
    merge_checks(checks, reconciliation->checks);
  }
  Sheet index =
      index_sheet(tally, meta, checks, status, reconciliation ? &*reconciliation : nullptr);
  index.gridlines = true;
  write_sheet(book, index_ws, std::move(index));

  const std::vector<CheckedPart> packed = close_book(book);
  verify_book(pending.fd, plan.shown, plan.folder, packed);
  commit_pending(pending, plan);
  return BuiltWorkbook{std::move(tally), std::move(status), std::move(checks),
                       std::move(reconciliation)};
}

}  // namespace form26as
