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

// Title and header rows on top, a filter over the header and data rows, set before any batch of
// rows goes out, and the look every table of the workbook has.
template <typename Fill>
Sheet view_sheet(const std::string& name, const std::string& title, const std::vector<std::string>& headers,
                 std::size_t count, std::vector<bool> text_only, const Fill& fill, const RowsDone& rows_done) {
  Sheet sheet = make_sheet(name);
  const int header_row = 2;
  set_filter(sheet, Range{header_row, 1, header_row + static_cast<int>(count), static_cast<int>(headers.size())});
  TableResult t = write_table(sheet, header_row - 1, headers, count, fill, title, rows_done, std::nullopt, text_only);
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  return sheet;
}

}  // namespace

const std::vector<std::string>& section_headers() {
  static const std::vector<std::string> HEADERS = {
      "Part",       "Section",    "Transactions", "Amount",     "Tax",        "Deposited",
      "Q1 Apr-Jun", "Q2 Jul-Sep", "Q3 Oct-Dec",   "Q4 Jan-Mar", "Outside FY", "Not Final"};
  return HEADERS;
}

const std::vector<std::string>& quarter_headers() {
  static const std::vector<std::string> HEADERS = {"Part",       "Party Name", "TAN / PAN",  "Q1 Apr-Jun", "Q2 Jul-Sep",
                                                   "Q3 Oct-Dec", "Q4 Jan-Mar", "Outside FY", "Deposited",  "Not Final"};
  return HEADERS;
}

Sheet section_sheet(const std::vector<SectionRow>& rows, std::optional<int> fy_start) {
  return view_sheet(
      "By Section", "BY SECTION  |  credit parts by section, deposits by quarter of " + year_words(fy_start),
      section_headers(), rows.size(), {true, true},
      [&](std::size_t i, std::vector<Value>& values) {
        const SectionRow& r = rows[i];
        values[0] = std::string(r.part->id);
        values[1] = r.section;
        values[2] = r.transactions;
        values[3] = r.amount;
        values[4] = r.tax;
        values[5] = r.split.deposited;
        put_split(values, 6, r.split);
        values[11] = r.split.not_final;
      },
      {});
}

Sheet quarter_sheet(std::size_t count, const NextPartyQuarters& next, std::optional<int> fy_start,
                    const RowsDone& rows_done) {
  return view_sheet(
      "By Quarter",
      "BY QUARTER  |  each deductor / collector of the credit parts, deposits by quarter of " + year_words(fy_start),
      quarter_headers(), count, {true, true, true},
      [&](std::size_t, std::vector<Value>& values) {
        const PartSpec* part = nullptr;
        const PartyQuarters& p = next(part);
        values[0] = std::string(part ? part->id : "");
        values[1] = p.party.name;
        values[2] = p.party.tan_pan;
        put_split(values, 3, p.split);
        values[8] = p.split.deposited;
        values[9] = p.split.not_final;
      },
      rows_done);
}

}  // namespace form26as
