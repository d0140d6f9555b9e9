#include "workbook/view_sheets.h"

namespace form26as {
namespace {

// Title words naming the financial year the quarters belong to.
std::string year_words(std::optional<int> fy_start) {
  if (!fy_start) return "the financial year";
  const int next = (*fy_start + 1) % 100;
  return "FY " + std::to_string(*fy_start) + "-" + (next < 10 ? "0" : "") + std::to_string(next);
}

void put_split(std::vector<Value>& values, std::size_t at, const QuarterSplit& split) {
  for (double q : split.quarters) values[at++] = q;
}

constexpr int HEADER_ROW = 2;

// The filter over the header and data rows, set before any batch of rows goes out, then the title
// and header rows.
TableWriter start_view(Sheet& sheet, const std::string& title,
                       const std::vector<std::string>& headers, std::size_t count,
                       std::vector<bool> text_only, const RowsDone& rows_done) {
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(count),
                          static_cast<int>(headers.size())});
  return start_table(sheet, HEADER_ROW - 1, headers, count, title, rows_done, std::nullopt,
                     std::move(text_only));
}

void finish_view(TableWriter& table) {
  Sheet& sheet = *table.sheet;
  TableResult t = finish_table(table);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};  // title and headers
}

}  // namespace

const std::vector<std::string>& section_headers() {
  static const std::vector<std::string> HEADERS = {
      "Part",       "Section",    "Transactions", "Amount",     "Tax",        "Deposited",
      "Q1 Apr-Jun", "Q2 Jul-Sep", "Q3 Oct-Dec",   "Q4 Jan-Mar", "Outside FY", "Not Final"};
  return HEADERS;
}

const std::vector<std::string>& quarter_headers() {
  static const std::vector<std::string> HEADERS = {
      "Part",       "Party Name", "TAN / PAN",  "Q1 Apr-Jun", "Q2 Jul-Sep",
      "Q3 Oct-Dec", "Q4 Jan-Mar", "Outside FY", "Deposited",  "Not Final"};
  return HEADERS;
}

Sheet section_sheet(const std::vector<SectionRow>& rows, std::optional<int> fy_start) {
  Sheet sheet = make_sheet("By Section");
  TableWriter table = start_view(
      sheet,
      "BY SECTION  |  credit parts by section, deposits by quarter of " + year_words(fy_start),
      section_headers(), rows.size(), {true, true}, {});
  for (const SectionRow& r : rows) {
    std::vector<Value>& values = next_row_values(table);
    values[0] = std::string(r.part->id);
    values[1] = r.section;
    values[2] = r.transactions;
    values[3] = r.amount;
    values[4] = r.tax;
    values[5] = r.split.deposited;
    put_split(values, 6, r.split);
    values[11] = r.split.not_final;
    add_row(table);
  }
  finish_view(table);
  return sheet;
}

TableWriter start_quarter_sheet(Sheet& sheet, std::size_t count, std::optional<int> fy_start,
                                const RowsDone& rows_done) {
  return start_view(
      sheet,
      "BY QUARTER  |  each deductor / collector of the credit parts, deposits by quarter of " +
          year_words(fy_start),
      quarter_headers(), count, {true, true, true}, rows_done);
}

void add_party_quarters(TableWriter& table, const PartSpec& part, const PartyQuarters& p) {
  std::vector<Value>& values = next_row_values(table);
  values[0] = std::string(part.id);
  values[1] = p.party.name;
  values[2] = p.party.tan_pan;
  put_split(values, 3, p.split);
  values[8] = p.split.deposited;
  values[9] = p.split.not_final;
  add_row(table);
}

void finish_quarter_sheet(TableWriter& table) {
  finish_view(table);
}

}  // namespace form26as
