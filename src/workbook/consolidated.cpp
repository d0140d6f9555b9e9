#include "workbook/consolidated.h"

#include <map>
#include <string>

#include "statement/cells.h"
#include "workbook/table.h"

namespace form26as {

const std::vector<std::string>& consolidated_headers() {
  static const std::vector<std::string> HEADERS = {"Part",      "Nature",       "Party Name",
                                                   "TAN / PAN", "Acknowledgement", "Total Amount",
                                                   "Total Tax", "Total Deposited", "# Txns"};
  return HEADERS;
}

Record consolidated_record(const PartSpec& part, const PartyLine& party, std::int64_t transactions) {
  Record r;
  record_set(r, "Part", std::string(part.id));
  record_set(r, "Nature", std::string(part.nature.value_or("")));
  record_set(r, "Party Name", party.name);
  record_set(r, "TAN / PAN", party.tan_pan);
  record_set(r, "Acknowledgement", party.acknowledgement);
  record_set(r, "Total Amount", party.amount);
  record_set(r, "Total Tax", party.tax);
  record_set(r, "Total Deposited", party.deposited);
  record_set(r, "# Txns", transactions);
  return r;
}

namespace {
constexpr int HEADER_ROW = 2;
}  // namespace

ConsolidatedTable start_consolidated(Sheet& sheet, std::size_t count, const RowsDone& rows_done) {
  const auto& headers = consolidated_headers();
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(count), static_cast<int>(headers.size())});
  return ConsolidatedTable{start_table(sheet, HEADER_ROW - 1, headers, count,
                                       "CONSOLIDATED  |  one row per deductor / collector across all parts", rows_done),
                           0.0};
}

void add_consolidated(ConsolidatedTable& c, const Record& r) {
  const auto& headers = consolidated_headers();
  std::vector<Value>& values = next_row_values(c.table);
  for (std::size_t j = 0; j < headers.size(); ++j) {
    if (const Value* v = record_find(r, headers[j])) values[j] = *v;
  }
  // The credit note: what SUMIF gives over the data rows, from the same numbers the cells hold,
  // summed as the rows go by.
  const Value* nature = record_find(r, "Nature");
  const Value* deposited = record_find(r, "Total Deposited");
  if (nature && deposited && is_text(*nature) && std::get<std::string>(*nature) == CREDIT) {
    Value v = to_number(*deposited);
    if (const auto* real = std::get_if<double>(&v)) c.credit += *real;
  }
  add_row(c.table);
}

void finish_consolidated(ConsolidatedTable& c) {
  Sheet& sheet = *c.table.sheet;
  const int first = HEADER_ROW + 1;
  const int last = HEADER_ROW + static_cast<int>(c.table.count);
  TableResult t = finish_table(c.table);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{HEADER_ROW - 1, HEADER_ROW};  // title and headers

  const int note = t.next_row + 1;
  set_value(sheet, note, 3, Value(std::string("Tax credit available (Nature = Credit):")));
  set_font(sheet, note, 3, credit_font());
  const std::string rows_b = "B" + std::to_string(first) + ":B" + std::to_string(last);
  const std::string rows_h = "H" + std::to_string(first) + ":H" + std::to_string(last);
  set_formula(sheet, note, 8, "=SUMIF(" + rows_b + ",\"Credit\"," + rows_h + ")", c.credit);
  set_font(sheet, note, 8, credit_font());
  set_numfmt(sheet, note, 8, NUMFMT);
  set_fill(sheet, note, 8, CREDITFILL);
  box(sheet, note, 3, note, 8);
}

}  // namespace form26as
