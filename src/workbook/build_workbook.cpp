#include "workbook/build_workbook.h"

#include <atomic>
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
void write_part_sheet(XlsxBook& book, lxw_worksheet* ws, const Layout& layout,
                      const PartSource& source, const PartTally& tally,
                      const PartColumns& columns) {
  const PartSpec& part = *tally.part;
  SheetStream stream = start_sheet(book, ws);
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

// The party sheets a statement has, added in their order before any is written: Consolidated
// when the nested parts have parties, By Section when the tally has sections, By Quarter when the
// credit parts have parties.
struct PartySheets {
  std::size_t parties = 0;         // of the nested parts
  std::size_t credit_parties = 0;  // of the nested credit parts
  std::optional<StreamedSheet> consolidated, quarters;
  lxw_worksheet* sections = nullptr;
  std::vector<SectionRow> section_rows;
};

PartySheets add_party_sheets(XlsxBook& book, const Tally& tally, const ViewTally& views) {
  PartySheets sheets;
  for (const PartTally& part : tally.parts) {
    sheets.parties += is_nested(part) ? part.parties : 0;
    sheets.credit_parties += is_credit_nested(part) ? part.parties : 0;
  }
  auto streamed = [&book](const std::string& name) {
    return StreamedSheet{start_sheet(book, add_sheet(book, name)), make_sheet(name)};
  };
  if (sheets.parties > 0) sheets.consolidated.emplace(streamed("Consolidated"));
  sheets.section_rows = section_rows(views);
  if (!sheets.section_rows.empty()) sheets.sections = add_sheet(book, "By Section");
  if (sheets.credit_parties > 0) sheets.quarters.emplace(streamed("By Quarter"));
  return sheets;
}

// Third reading, of the nested parts' parties: the Consolidated sheet and, from the same reading
// of the credit parts, the By Quarter sheet of each party's own transactions by quarter; between
// them the By Section sheet, from the sums the tally gathered.
void write_party_sheets(XlsxBook& book, PartySheets& sheets, const PartSource& source,
                        const Tally& tally, const ViewTally& views) {
  const Layout& layout = *tally.layout;
  const std::size_t parties = sheets.parties, credit_parties = sheets.credit_parties;
  std::optional<StreamedSheet>& consolidated = sheets.consolidated;
  std::optional<StreamedSheet>& quarters = sheets.quarters;
  if (sheets.sections) {
    Sheet sheet = section_sheet(sheets.section_rows, views.fy_start);
    sheet.gridlines = true;
    write_sheet(book, sheets.sections, std::move(sheet));
  }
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

  // Every sheet is added now, in its order, so that the reconciliation's sheets can be written on
  // a second thread beside the part and party sheets: the matching needs nothing but the
  // statement's side, whole once the parts are tallied, and the books.
  std::vector<lxw_worksheet*> part_sheets(tally.parts.size(), nullptr);
  for (std::size_t k = 0; k < tally.parts.size(); ++k) {
    if (tally.parts[k].transactions > 0)
      part_sheets[k] = add_sheet(book, sheet_name(*tally.parts[k].part));
  }
  PartySheets party_sheets = add_party_sheets(book, tally, views);
  std::atomic<bool> stop = false;
  std::promise<void> own_sheets_done;
  // The matching's result, whole once `matched` is ready: the Index sheet is written from it
  // while the second thread still writes the reconciliation's sheets from it (both only read).
  std::optional<Reconciliation> reconciliation;
  std::promise<void> matched;
  std::future<void> matching;
  if (recon) {
    const ReconSheets recon_sheets = add_recon_sheets(book);
    matching = std::async(
        std::launch::async, [&, recon_sheets, done = own_sheets_done.get_future().share()] {
          static const std::vector<MapEntry> NO_MAP;
          try {
            if (recon->ready) recon->ready();
            reconciliation.emplace(reconcile(std::move(*side), *recon->books,
                                             recon->map ? *recon->map : NO_MAP, recon->tolerance));
          } catch (...) {
            matched.set_exception(std::current_exception());
            return;
          }
          matched.set_value();
          write_recon_sheets(book, recon_sheets, *reconciliation, views.fy_start, done, &stop);
        });
  }
  std::vector<StatusTotal> status;
  Checks checks;
  {
    // However this thread leaves its sheets, the second one is told: stopped on a failure, and
    // free to make formats of its own once this thread is done with the library.
    struct Done {
      std::atomic<bool>& stop;
      std::promise<void>& done;
      bool ok = false;
      ~Done() {
        if (!ok) stop = true;
        done.set_value();
      }
    } done{stop, own_sheets_done};
    for (std::size_t k = 0; k < tally.parts.size(); ++k) {
      if (part_sheets[k])
        write_part_sheet(book, part_sheets[k], layout, source, tally.parts[k], columns[k]);
    }
    write_party_sheets(book, party_sheets, source, tally, views);

    // The Index sheet last, once the matching is done (the second thread may still be writing
    // its sheets): its formats are made before the second thread may make any of its own.
    status = status_totals(views, legend);
    checks = statement_checks(document, tally);
    if (recon) {
      matched.get_future().get();  // the books' or the matching's failure
      merge_checks(checks, reconciliation->checks);
    }
    Sheet index =
        index_sheet(tally, meta, checks, status, reconciliation ? &*reconciliation : nullptr);
    index.gridlines = true;
    write_sheet(book, index_ws, std::move(index));
    done.ok = true;
  }
  if (recon) matching.get();  // the reconciliation's sheets written, or their failure

  const std::vector<CheckedPart> packed = close_book(book);
  verify_book(pending.fd, plan.shown, plan.folder, packed);
  commit_pending(pending, plan);
  return BuiltWorkbook{std::move(tally), std::move(status), std::move(checks),
                       std::move(reconciliation)};
}

}  // namespace form26as
