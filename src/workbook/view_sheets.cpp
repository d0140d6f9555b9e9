/*
 * Builds the two view sheets from column lists, each column holding a header, a text flag and a
 * function that takes the value from a row. Headers, text flags and cell values are all drawn from
 * the same list, so their order cannot drift apart. Both sheets take the same path: start_view
 * sets the filter and writes title and headers, rows are added one by one, and finish_view writes
 * the totals and the layout. The row count is needed at the start, because the filter's range
 * depends on it.
 */
#include "workbook/view_sheets.h"

#include <functional>

#include "workbook/columns.h"

namespace form26as {

// The second year is cut to two digits and padded: 2024 gives "FY 2024-25", 2008 gives "FY
// 2008-09" and 1999 gives "FY 1999-00".
std::string year_words(std::optional<int> fy_start) {
  if (!fy_start) return "the financial year";
  const int next = (*fy_start + 1) % 100;
  return "FY " + std::to_string(*fy_start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

namespace {

// The deposited columns of a split: a column per quarter slot (QUARTER_HEADERS), in Quarter order.
template <class Row>
void add_quarters(std::vector<Column<Row>>& columns, const QuarterSplit& (*split)(const Row&)) {
  // The lambda copies split and q, because it outlives this loop inside the column list. Callers
  // name the Row type themselves: it cannot be deduced from a lambda passed as the function
  // pointer.
  for (std::size_t q = 0; q < QUARTER_SLOTS; ++q) {
    columns.push_back({std::string(QUARTER_HEADERS[q]), false,
                       [split, q](const Row& r) { return Value(split(r).quarters[q]); }});
  }
}

// Built on the first call and kept for the life of the program. The order here is the column order
// of the sheet, so moving an entry moves its header and values together.
const std::vector<Column<SectionRow>>& section_columns() {
  static const std::vector<Column<SectionRow>> COLUMNS = [] {
    using R = SectionRow;
    std::vector<Column<R>> c = {
        {"Part", true, [](const R& r) { return Value(std::string(r.part->id)); }},
        {"Section", true, [](const R& r) { return Value(r.section); }},
        {"Transactions", false, [](const R& r) { return Value(r.transactions); }},
        {"Amount", false, [](const R& r) { return Value(r.amount); }},
        {"Tax", false, [](const R& r) { return Value(r.tax); }},
        {"Deposited", false, [](const R& r) { return Value(r.split.deposited); }},
    };
    add_quarters<R>(c, [](const R& r) -> const QuarterSplit& { return r.split; });
    c.push_back({"Not Final", false, [](const R& r) { return Value(r.split.not_final); }});
    return c;
  }();
  return COLUMNS;
}

// A row of the By Quarter sheet: a party of a credit part.
struct QuarterRow {
  const PartSpec* part;
  const PartyQuarters* party;
};

const std::vector<Column<QuarterRow>>& quarter_columns() {
  static const std::vector<Column<QuarterRow>> COLUMNS = [] {
    using R = QuarterRow;
    std::vector<Column<R>> c = {
        {"Part", true, [](const R& r) { return Value(std::string(r.part->id)); }},
        {"Party Name", true, [](const R& r) { return r.party->party.name; }},
        {"TAN / PAN", true, [](const R& r) { return r.party->party.tan_pan; }},
    };
    add_quarters<R>(c, [](const R& r) -> const QuarterSplit& { return r.party->split; });
    c.push_back({"Deposited", false, [](const R& r) { return Value(r.party->split.deposited); }});
    c.push_back({"Not Final", false, [](const R& r) { return Value(r.party->split.not_final); }});
    return c;
  }();
  return COLUMNS;
}

// The title takes the row above, so data starts at row 3.
constexpr int HEADER_ROW = 2;

// The filter over the header and data rows, set before any batch of rows goes out, then the title
// and header rows.
TableWriter start_view(Sheet& sheet, const std::string& title,
                       const std::vector<std::string>& headers, std::size_t count,
                       std::vector<bool> text_only, const RowsDone& rows_done) {
  // With 3 records the range is rows 2 to 5, which leaves the TOTAL row 6 out of filtering and
  // sorting.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(count),
                          static_cast<int>(headers.size())});
  return start_table(sheet, HEADER_ROW - 1, headers, count, title, rows_done, std::nullopt,
                     std::move(text_only));
}

void finish_view(TableWriter& table) {
  Sheet& sheet = *table.sheet;
  // Comes first because the widths are complete only once the TOTAL row is written.
  TableResult t = finish_table(table);
  autosize(sheet, t.widths);
  // The scrolling area starts at row 3, column 1: title and headers stay in view and no column is
  // frozen.
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};  // title and headers
}

}  // namespace

const std::vector<std::string>& section_headers() {
  static const std::vector<std::string> HEADERS = headers_of(section_columns());
  return HEADERS;
}

const std::vector<std::string>& quarter_headers() {
  static const std::vector<std::string> HEADERS = headers_of(quarter_columns());
  return HEADERS;
}

Sheet section_sheet(const std::vector<SectionRow>& rows, std::optional<int> fy_start) {
  Sheet sheet = make_sheet("By Section");
  TableWriter table = start_view(
      sheet,
      "BY SECTION  |  credit parts by section, deposits by quarter of " + year_words(fy_start),
      section_headers(), rows.size(), text_columns(section_columns()), {});
  // No rows_done was given, so the rows stay in the sheet that is returned. The writer points at
  // this local sheet and must be finished before the return.
  for (const SectionRow& r : rows) add_column_row(table, section_columns(), r);
  finish_view(table);
  return sheet;
}

// The writer returned keeps a pointer to sheet, and exactly count parties must follow before
// finish_quarter_sheet.
TableWriter start_quarter_sheet(Sheet& sheet, std::size_t count, std::optional<int> fy_start,
                                const RowsDone& rows_done) {
  return start_view(
      sheet,
      "BY QUARTER  |  each deductor / collector of the credit parts, deposits by quarter of " +
          year_words(fy_start),
      quarter_headers(), count, text_columns(quarter_columns()), rows_done);
}

void add_party_quarters(TableWriter& table, const PartSpec& part, const PartyQuarters& p) {
  add_column_row(table, quarter_columns(), QuarterRow{&part, &p});
}

void finish_quarter_sheet(TableWriter& table) {
  finish_view(table);
}

}  // namespace form26as
