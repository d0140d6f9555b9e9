/*
 * Lays out a table of one line per party, with a formula under it that adds up the deposits of the
 * credit parties. One list of headers ties the steps together: records are keyed by it, rows are
 * filled by looking its names up, and the formula finds its columns through it. The table is
 * started with its final row count, fed one record at a time and then finished, since the filter
 * and the formula's ranges are worked out from that count.
 */
#include "workbook/consolidated.h"

#include <algorithm>
#include <string>

#include "statement/cells.h"
#include "workbook/table.h"

namespace form26as {

namespace {

constexpr int HEADER_ROW = 2;

// The columns the credit note's SUMIF reads: the nature, and the deposited total it adds.
constexpr std::string_view NATURE = "Nature";
constexpr std::string_view DEPOSITED = "Total Deposited";

// The 1-based column of a header of the sheet.
int column_of(std::string_view header) {
  // The names must match the header list letter for letter: "Nature" gives 2 and "Total Deposited"
  // 8, but an unlisted name gives 10, one past the last column, without any error.
  const auto& headers = consolidated_headers();
  return static_cast<int>(std::find(headers.begin(), headers.end(), header) - headers.begin()) + 1;
}

}  // namespace

const std::vector<std::string>& consolidated_headers() {
  static const std::vector<std::string> HEADERS = {"Part",      "Nature",          "Party Name",
                                                   "TAN / PAN", "Acknowledgement", "Total Amount",
                                                   "Total Tax", "Total Deposited", "# Txns"};
  return HEADERS;
}

Record consolidated_record(const PartSpec& part, const PartyLine& party,
                           std::int64_t transactions) {
  // Values pair with headers by position alone, so a new column needs its entry at the same place
  // in both lists; the loop below runs to the number of headers.
  const Value values[] = {std::string(part.id),
                          std::string(part.nature.value_or("")),
                          party.name,
                          party.tan_pan,
                          party.acknowledgement,
                          party.amount,
                          party.tax,
                          party.deposited,
                          transactions};
  const auto& headers = consolidated_headers();
  Record r;
  for (std::size_t j = 0; j < headers.size(); ++j) record_set(r, headers[j], values[j]);
  return r;
}

ConsolidatedTable start_consolidated(Sheet& sheet, std::size_t count, double credit,
                                     const RowsDone& rows_done) {
  const auto& headers = consolidated_headers();
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(count),
                          static_cast<int>(headers.size())});
  return ConsolidatedTable{
      start_table(sheet, HEADER_ROW - 1, headers, count,
                  "CONSOLIDATED  |  one row per deductor / collector across all parts", rows_done),
      credit};
}

void add_consolidated(ConsolidatedTable& c, const Record& r) {
  const auto& headers = consolidated_headers();
  std::vector<Value>& values = next_row_values(c.table);
  for (std::size_t j = 0; j < headers.size(); ++j) {
    // Looked up by name, so the order of the record's fields does not matter; a missing field
    // leaves the cell as next_row_values gave it.
    if (const Value* v = record_find(r, headers[j])) values[j] = *v;
  }
  add_row(c.table);
}

void finish_consolidated(ConsolidatedTable& c) {
  Sheet& sheet = *c.table.sheet;
  const int first = HEADER_ROW + 1;
  // The last data row, which keeps the TOTAL row out of the sum: 5 records fill rows 3 to 7.
  const int last = HEADER_ROW + static_cast<int>(c.table.count);
  TableResult t = finish_table(c.table);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};  // title and headers

  const int note = t.next_row + 1;
  const int sum_col = column_of(DEPOSITED);
  set_value(
      sheet, note, 3,
      Value("Tax credit available (" + std::string(NATURE) + " = " + std::string(CREDIT) + "):"));
  set_font(sheet, note, 3, credit_font());
  auto rows_of = [&](std::string_view header) {
    const std::string letters = column_letters(column_of(header));
    return letters + std::to_string(first) + ":" + letters + std::to_string(last);
  };
  // With 5 records the ranges are B3:B7 and H3:H7. The credit passed last is the stored result,
  // shown by programs that do not recalculate.
  set_formula(
      sheet, note, sum_col,
      "=SUMIF(" + rows_of(NATURE) + ",\"" + std::string(CREDIT) + "\"," + rows_of(DEPOSITED) + ")",
      c.credit);
  set_font(sheet, note, sum_col, credit_font());
  set_numfmt(sheet, note, sum_col, NUMFMT);
  set_fill(sheet, note, sum_col, CREDITFILL);
  box(sheet, note, 3, note, sum_col);
}

}  // namespace form26as
