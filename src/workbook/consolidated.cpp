#include "workbook/consolidated.h"

#include <map>
#include <string>

#include "statement/catalogue.h"
#include "statement/cells.h"
#include "statement/part_parser.h"
#include "workbook/table.h"

namespace form26as {

namespace {

// An absent or empty pick result becomes the empty text, then a plain number becomes a number.
Value amount(const Record& party, std::initializer_list<std::string_view> keywords) {
  Value v = pick(party, keywords);
  if (is_absent(v) || (is_text(v) && std::get<std::string>(v).empty())) v = std::string();
  return to_number(v);
}

}  // namespace

const std::vector<std::string>& consolidated_headers() {
  static const std::vector<std::string> HEADERS = {"Part",      "Nature",       "Party Name",
                                                   "TAN / PAN", "Acknowledgement", "Total Amount",
                                                   "Total Tax", "Total Deposited", "# Txns"};
  return HEADERS;
}

Record consolidated_record(const PartTally& part, const Record& party) {
  Value name = pick(party, NAME_KEYWORDS);
  Value ack = pick(party, ACK_KEYWORDS);
  if (is_absent(ack)) ack = std::string();
  auto count = part.per_party_name.find(name);
  Record r;
  record_set(r, "Part", part.numeral);
  record_set(r, "Nature", std::string(part_nature(part.numeral).value_or("")));
  record_set(r, "Party Name", name);
  record_set(r, "TAN / PAN", pick(party, TAN_PAN_KEYWORDS));
  record_set(r, "Acknowledgement", std::move(ack));
  record_set(r, "Total Amount", amount(party, {"Total Amount", "Total Transaction"}));
  record_set(r, "Total Tax", amount(party, {"Total Tax"}));
  record_set(r, "Total Deposited", amount(party, {"Total TDS", "Total TCS"}));
  record_set(r, "# Txns", count == part.per_party_name.end() ? std::int64_t{0} : count->second);
  return r;
}

Sheet consolidated_sheet(std::size_t count, const NextRecord& next, const RowsDone& rows_done) {
  const auto& headers = consolidated_headers();
  Sheet sheet = make_sheet("Consolidated");
  // The filter covers the header and data rows; it is set before any batch of rows goes out.
  const int header_row = 2;
  const int first = header_row + 1;
  const int last = header_row + static_cast<int>(count);
  set_filter(sheet, Range{header_row, 1, last, static_cast<int>(headers.size())});

  // The credit note: what SUMIF gives over the data rows, from the same numbers the cells hold,
  // summed as the rows go by.
  double credit = 0.0;
  TableResult t = write_table(
      sheet, header_row - 1, headers, count,
      [&](std::size_t, std::vector<Value>& values) {
        const Record& r = next();
        for (std::size_t j = 0; j < headers.size(); ++j) {
          if (const Value* v = record_find(r, headers[j])) values[j] = *v;
        }
        const Value* nature = record_find(r, "Nature");
        const Value* deposited = record_find(r, "Total Deposited");
        if (!nature || !deposited || !is_text(*nature) || std::get<std::string>(*nature) != "Credit") return;
        Value v = to_number(*deposited);
        if (const auto* real = std::get_if<double>(&v)) credit += *real;
      },
      "CONSOLIDATED  |  one row per deductor / collector across all parts", rows_done);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);

  const int note = t.next_row + 1;
  set_value(sheet, note, 3, Value(std::string("Tax credit available (Nature = Credit):")));
  set_font(sheet, note, 3, credit_font());
  const std::string rows_b = "B" + std::to_string(first) + ":B" + std::to_string(last);
  const std::string rows_h = "H" + std::to_string(first) + ":H" + std::to_string(last);
  set_formula(sheet, note, 8, "=SUMIF(" + rows_b + ",\"Credit\"," + rows_h + ")", credit);
  set_font(sheet, note, 8, credit_font());
  set_numfmt(sheet, note, 8, NUMFMT);
  set_fill(sheet, note, 8, CREDITFILL);
  box(sheet, note, 3, note, 8);
  return sheet;
}

}  // namespace form26as
