#include "workbook/recon_sheets.h"

#include <atomic>
#include <cstdio>
#include <functional>

#include "workbook/columns.h"
#include "workbook/table.h"
#include "workbook/view_sheets.h"

namespace form26as {
namespace {

Value money(Paise paise) {
  return Value(rupees(paise));
}

const std::vector<Column<DeductorRow>>& deductor_columns() {
  static const std::vector<Column<DeductorRow>> COLUMNS = [] {
    using R = DeductorRow;
    std::vector<Column<R>> c = {
        {"TAN", true, [](const R& r) { return Value(r.tan); }},
        {"Deductor (statement)", true, [](const R& r) { return Value(r.deductor); }},
        {"Party (books)", true, [](const R& r) { return Value(r.party); }},
        {"Found by", true,
         [](const R& r) { return Value(std::string(found_by_text(r.found_by))); }},
        {"Statement", false, [](const R& r) { return money(r.statement); }},
        {"Books", false, [](const R& r) { return money(r.books); }},
        {"Difference", false, [](const R& r) { return money(r.difference); }},
    };
    for (std::size_t q = 0; q < QUARTER_SLOTS; ++q) {
      c.push_back({std::string(QUARTER_HEADERS[q]), false,
                   [q](const R& r) { return money(r.quarters[q]); }});
    }
    c.push_back({"Not Final", false, [](const R& r) { return money(r.not_final); }});
    c.push_back(
        {"Status", true, [](const R& r) { return Value(std::string(status_text(r.status))); }});
    return c;
  }();
  return COLUMNS;
}

const std::vector<Column<LineOutcome>>& line_columns() {
  // A line's side, deductor, date, quarter, section, status and result repeat down the sheet
  // (a hundred thousand lines hold a few thousand distinct texts): they go into the shared
  // strings. Its source is its own.
  constexpr bool SHARED = true;
  static const std::vector<Column<LineOutcome>> COLUMNS = [] {
    using R = LineOutcome;
    return std::vector<Column<R>>{
        {"Side", true,
         [](const R& r) {
           return Value(std::string(r.side == Side::statement ? "Statement" : "Books"));
         },
         SHARED},
        {"TAN", true, [](const R& r) { return Value(r.tan); }, SHARED},
        {"Name", true, [](const R& r) { return Value(r.name); }, SHARED},
        {"Date", true, [](const R& r) { return Value(iso_date(r.date)); }, SHARED},
        {"Quarter", true, [](const R& r) { return Value(quarter_text(r.quarter)); }, SHARED},
        {"Section", true, [](const R& r) { return Value(r.section); }, SHARED},
        {"Amount", false, [](const R& r) { return r.amount ? money(*r.amount) : Value(); }},
        {"Tax", false, [](const R& r) { return money(r.tax); }},
        {"Status of Booking", true, [](const R& r) { return Value(r.status); }, SHARED},
        {"Result", true, [](const R& r) { return Value(std::string(result_text(r.result))); },
         SHARED},
        {"Match", false,
         [](const R& r) { return r.match ? Value(static_cast<std::int64_t>(*r.match)) : Value(); }},
        {"Source", true, [](const R& r) { return Value(r.source); }},
    };
  }();
  return COLUMNS;
}

constexpr int HEADER_ROW = 2;

// Lays rows out as one table on sheet, handing each finished batch to rows_done, and each data
// row first to plain_rows when given.
template <class Row>
void fill_view(Sheet& sheet, const std::string& title, const std::vector<Column<Row>>& columns,
               const std::vector<Row>& rows, RowsDone rows_done, PlainRows plain_rows = {}) {
  const std::vector<std::string> headers = headers_of(columns);
  sheet.shared_text = shared_columns(columns);
  // The filter goes out with the first batch of rows, so it is set before any.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(rows.size()),
                          static_cast<int>(headers.size())});
  TableWriter table = start_table(sheet, HEADER_ROW - 1, headers, rows.size(), title,
                                  std::move(rows_done), std::nullopt, text_columns(columns));
  table.plain_rows = std::move(plain_rows);
  for (const Row& row : rows) {
    add_column_row(table, columns, row);
  }
  TableResult t = finish_table(table);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};
  sheet.gridlines = true;
}

// Writes rows as one table into an added sheet, in batches as they are finished.
template <class Row>
void write_view(SheetStream&& stream, const std::string& name, const std::string& title,
                const std::vector<Column<Row>>& columns, const std::vector<Row>& rows,
                const std::atomic<bool>* stop) {
  Sheet sheet = make_sheet(name);
  fill_view(
      sheet, title, columns, rows,
      [&stream, stop](Sheet& s, int through_row) {
        if (stop && stop->load(std::memory_order_relaxed)) throw ReconSheetsStopped{};
        write_rows(stream, s, through_row);
      },
      [&stream](Sheet& s, int row, const std::vector<Value>& values,
                const std::vector<std::uint32_t>& styles) {
        return write_plain_row(stream, s, row, values, styles);
      });
  finish_sheet(stream, std::move(sheet));
}

// Gives the formats of every style a table of these columns takes (a table of one row has them
// all: the title, the header, a text and an amount cell, and the TOTAL row's) their place now.
template <class Row>
void prepare_view(XlsxBook& book, const std::vector<Column<Row>>& columns) {
  Sheet sheet = make_sheet("sample");
  fill_view(sheet, "title", columns, std::vector<Row>(1), {});
  prepare_formats(book, sheet);
}

std::string deductors_title(std::optional<int> fy_start) {
  return "RECONCILIATION  |  the statement's credit beside the books, by deductor and quarter of " +
         year_words(fy_start);
}

const char* const LINES_TITLE =
    "RECONCILIATION LINES  |  every line of the statement's credit parts and of the books, with "
    "its result";

}  // namespace

const std::vector<std::string>& recon_headers() {
  static const std::vector<std::string> HEADERS = headers_of(deductor_columns());
  return HEADERS;
}

const std::vector<std::string>& recon_line_headers() {
  static const std::vector<std::string> HEADERS = headers_of(line_columns());
  return HEADERS;
}

double rupees(Paise paise) {
  // Division by 100 gives the double nearest to the two-decimal value, as a typed amount would.
  return static_cast<double>(paise) / 100.0;
}

std::string iso_date(const std::optional<Date>& date) {
  if (!date) return {};
  const int y = date->year, m = date->month, d = date->day;
  if (y < 0 || y > 9999 || m < 0 || m > 99 || d < 0 || d > 99) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
  }
  // Printed by hand as printf prints it: it is done for every line of the sheet.
  std::string text = "0000-00-00";
  auto put = [&text](std::size_t end, int value, int digits) {
    for (int k = 1; k <= digits; ++k, value /= 10)
      text[end - static_cast<std::size_t>(k)] = static_cast<char>('0' + value % 10);
  };
  put(4, y, 4);
  put(7, m, 2);
  put(10, d, 2);
  return text;
}

std::string quarter_text(Quarter quarter) {
  const auto q = static_cast<std::size_t>(quarter);
  return q < 4 ? "Q" + std::to_string(q + 1) : std::string(QUARTER_HEADERS[QUARTER_SLOTS - 1]);
}

ReconSheets add_recon_sheets(XlsxBook& book) {
  ReconSheets sheets{add_sheet(book, "Reconciliation"), add_sheet(book, "Reconciliation Lines")};
  prepare_view(book, deductor_columns());
  prepare_view(book, line_columns());
  return sheets;
}

void write_recon_sheets(XlsxBook& book, const ReconSheets& sheets, const Reconciliation& recon,
                        std::optional<int> fy_start, const std::shared_future<void>& others_done,
                        const std::atomic<bool>* stop) {
  auto stream = [&](lxw_worksheet* ws) {
    return others_done.valid() ? side_stream(book, ws, others_done) : start_sheet(book, ws);
  };
  write_view(stream(sheets.deductors), "Reconciliation", deductors_title(fy_start),
             deductor_columns(), recon.deductors, stop);
  write_view(stream(sheets.lines), "Reconciliation Lines", LINES_TITLE, line_columns(), recon.lines,
             stop);
}

void write_recon_sheets(XlsxBook& book, const Reconciliation& recon, std::optional<int> fy_start) {
  write_recon_sheets(book, add_recon_sheets(book), recon, fy_start);
}

}  // namespace form26as
