#include "workbook/recon_sheets.h"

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
  static const std::vector<Column<LineOutcome>> COLUMNS = [] {
    using R = LineOutcome;
    return std::vector<Column<R>>{
        {"Side", true,
         [](const R& r) {
           return Value(std::string(r.side == Side::statement ? "Statement" : "Books"));
         }},
        {"TAN", true, [](const R& r) { return Value(r.tan); }},
        {"Name", true, [](const R& r) { return Value(r.name); }},
        {"Date", true, [](const R& r) { return Value(iso_date(r.date)); }},
        {"Quarter", true, [](const R& r) { return Value(quarter_text(r.quarter)); }},
        {"Section", true, [](const R& r) { return Value(r.section); }},
        {"Amount", false, [](const R& r) { return r.amount ? money(*r.amount) : Value(); }},
        {"Tax", false, [](const R& r) { return money(r.tax); }},
        {"Status of Booking", true, [](const R& r) { return Value(r.status); }},
        {"Result", true, [](const R& r) { return Value(std::string(result_text(r.result))); }},
        {"Match", false,
         [](const R& r) { return r.match ? Value(static_cast<std::int64_t>(*r.match)) : Value(); }},
        {"Source", true, [](const R& r) { return Value(r.source); }},
    };
  }();
  return COLUMNS;
}

constexpr int HEADER_ROW = 2;

// Writes rows as one table on a new sheet of book, in batches as they are finished.
template <class Row>
void write_view(XlsxBook& book, const std::string& name, const std::string& title,
                const std::vector<Column<Row>>& columns, const std::vector<Row>& rows) {
  SheetStream stream = start_sheet(book, add_sheet(book, name));
  Sheet sheet = make_sheet(name);
  const std::vector<std::string> headers = headers_of(columns);
  // The filter goes out with the first batch of rows, so it is set before any.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(rows.size()),
                          static_cast<int>(headers.size())});
  TableWriter table = start_table(
      sheet, HEADER_ROW - 1, headers, rows.size(), title,
      [&stream](Sheet& s, int through_row) { write_rows(stream, s, through_row); }, std::nullopt,
      text_columns(columns));
  for (const Row& row : rows) {
    add_column_row(table, columns, row);
  }
  TableResult t = finish_table(table);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};
  sheet.gridlines = true;
  finish_sheet(stream, std::move(sheet));
}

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
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date->year, date->month, date->day);
  return buf;
}

std::string quarter_text(Quarter quarter) {
  const auto q = static_cast<std::size_t>(quarter);
  return q < 4 ? "Q" + std::to_string(q + 1) : std::string(QUARTER_HEADERS[QUARTER_SLOTS - 1]);
}

void write_recon_sheets(XlsxBook& book, const Reconciliation& recon, std::optional<int> fy_start) {
  write_view(book, "Reconciliation",
             "RECONCILIATION  |  the statement's credit beside the books, by deductor and quarter "
             "of " +
                 year_words(fy_start),
             deductor_columns(), recon.deductors);
  write_view(
      book, "Reconciliation Lines",
      "RECONCILIATION LINES  |  every line of the statement's credit parts and of the books, "
      "with its result",
      line_columns(), recon.lines);
}

}  // namespace form26as
