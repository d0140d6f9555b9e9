#include "workbook/index_sheet.h"

#include <array>
#include <charconv>

#include "statement/details.h"
#include "workbook/recon_sheets.h"
#include "workbook/table.h"

namespace form26as {

namespace {

const std::vector<std::string> INDEX_HEADERS = {"Part",      "Description",    "Nature",
                                                "Parties",   "Txn rows",       "Total Amount",
                                                "Total Tax", "Total Deposited"};

// Column widths of the Index sheet, A to H.
constexpr std::array<double, 8> INDEX_WIDTHS = {17, 52, 20, 16, 16, 16, 16, 16};

Value sum_value(double sum) {
  return sum == 0.0 ? Value() : Value(sum);
}

// A row of bordered cells from column A in the given font; amounts right-aligned in NUMFMT.
template <std::size_t N>
void write_cells(Sheet& sheet, int row, const std::array<Value, N>& values, const Font& font) {
  for (std::size_t j = 0; j < values.size(); ++j) {
    const int col = static_cast<int>(j) + 1;
    set_value(sheet, row, col, values[j]);
    set_font(sheet, row, col, font);
    set_border(sheet, row, col);
    if (is_real(values[j])) {
      set_numfmt(sheet, row, col, NUMFMT);
      set_alignment(sheet, row, col, RIGHT);
    }
  }
}

const std::vector<std::string> CHECK_HEADERS = {"Part",    "Party",   "Sr. No.",
                                                "Checked", "Printed", "Read"};

// The checks' line at row, and below it a row per failed check kept, in red ink.
void write_checks(Sheet& sheet, int row, const Checks& checks) {
  set_value(sheet, row, 2, Value(checks_line(checks)));
  Font line = label_font();
  if (checks.failed > 0) line.colour = std::string(FAILED_INK);
  set_font(sheet, row, 2, line);
  if (checks.failures.empty()) return;

  ++row;
  for (std::size_t j = 0; j < CHECK_HEADERS.size(); ++j)
    set_value(sheet, row, static_cast<int>(j) + 1, Value(CHECK_HEADERS[j]));
  style_header(sheet, row, static_cast<int>(CHECK_HEADERS.size()));
  auto number = [](const std::optional<double>& v) { return v ? Value(*v) : Value(); };
  for (const CheckFailure& f : checks.failures) {
    ++row;
    const std::array<Value, 6> values = {
        Value(f.part), Value(f.party),    f.sr ? Value(*f.sr) : Value(),
        Value(f.what), number(f.printed), number(f.read)};
    write_cells(sheet, row, values, failed_font());
  }
  if (checks.failed > checks.failures.size()) {
    ++row;
    set_value(sheet, row, 2,
              Value("… and " + std::to_string(checks.failed - checks.failures.size()) +
                    " more failed checks, not listed"));
    set_font(sheet, row, 2, failed_font());
  }
}

// The header of the booking-status block, by column from A: under the part table's Part,
// Description, Txn rows and Total Deposited columns.
const std::array<std::string_view, 8> STATUS_HEADERS = {
    "Booking Status", "Meaning", "", "", "Transactions", "", "", "Deposited"};

// The credit by booking status from row on: a header row, then a row per status. Gives the first
// row below the block.
int write_status(Sheet& sheet, int row, const std::vector<StatusTotal>& status) {
  for (std::size_t j = 0; j < STATUS_HEADERS.size(); ++j) {
    if (!STATUS_HEADERS[j].empty())
      set_value(sheet, row, static_cast<int>(j) + 1, Value(std::string(STATUS_HEADERS[j])));
  }
  style_header(sheet, row, static_cast<int>(STATUS_HEADERS.size()));
  for (const StatusTotal& s : status) {
    ++row;
    const std::array<Value, 8> values = {Value(s.status), Value(s.meaning),      Value(),
                                         Value(),         Value(s.transactions), Value(),
                                         Value(),         Value(s.deposited)};
    write_cells(sheet, row, values, cell_font());
  }
  return row + 1;
}

// The header of the reconciliation's totals, under the part table's Description and amounts.
const std::array<std::string_view, 8> RECON_HEADERS = {
    "", "Result", "", "", "Statement lines", "Statement tax", "Books lines", "Books tax"};

int write_header(Sheet& sheet, int row, const std::array<std::string_view, 8>& headers) {
  for (std::size_t j = 0; j < headers.size(); ++j) {
    if (!headers[j].empty())
      set_value(sheet, row, static_cast<int>(j) + 1, Value(std::string(headers[j])));
  }
  style_header(sheet, row, static_cast<int>(headers.size()));
  return row + 1;
}

std::array<Value, 8> totals_row(std::string_view label, const SideTotal& statement,
                                const SideTotal& books) {
  return {Value(),
          Value(std::string(label)),
          Value(),
          Value(),
          Value(statement.lines),
          Value(rupees(statement.tax)),
          Value(books.lines),
          Value(rupees(books.tax))};
}

// The deductors of one status, each with its TAN, name and difference, under a header naming
// what to do; "None" when there is none. Gives the first row below.
int write_deductors(Sheet& sheet, int row, const Reconciliation& recon, DeductorStatus status,
                    std::string_view heading) {
  row = write_header(sheet, row, {"TAN", heading, "", "", "", "", "", "Difference"});
  bool any = false;
  for (const DeductorRow& d : recon.deductors) {
    if (d.status != status) continue;
    any = true;
    const std::array<Value, 8> values = {
        Value(d.tan), Value(d.deductor.empty() ? d.party : d.deductor),
        Value(),      Value(),
        Value(),      Value(),
        Value(),      Value(rupees(d.difference))};
    write_cells(sheet, row++, values, cell_font());
  }
  if (!any) {
    set_value(sheet, row, 2, Value(std::string("None")));
    set_font(sheet, row, 2, cell_font());
    ++row;
  }
  return row;
}

// The reconciliation with the books from row on: the books file and tolerance, lines and tax per
// side in total and per result, then the deductors short and in excess in the statement. Gives
// the first row below the block.
int write_reconciliation(Sheet& sheet, int row, const Reconciliation& recon) {
  set_value(sheet, row, 2, Value("Reconciled with the books: " + recon.books_file));
  set_font(sheet, row, 2, credit_font());
  row = write_header(sheet, row + 1, RECON_HEADERS);
  for (const ResultTotal& r : recon.results) {
    write_cells(sheet, row++, totals_row(result_text(r.result), r.statement, r.books), cell_font());
  }
  write_cells(sheet, row++, totals_row("Total", recon.statement, recon.books), label_font());
  row = write_deductors(sheet, row + 1, recon, DeductorStatus::short_in_statement,
                        "Short in statement: ask the deductor to correct its TDS return");
  row = write_deductors(sheet, row + 1, recon, DeductorStatus::excess_in_statement,
                        "Excess in statement: check the books");
  return row;
}

}  // namespace

double round2(double x) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
  double rounded = 0.0;
  std::from_chars(buf, res.ptr, rounded);
  return rounded;
}

Sheet index_sheet(const Tally& tally, const Meta& meta, const Checks& checks,
                  const std::vector<StatusTotal>& status, const Reconciliation* recon) {
  Sheet sheet = make_sheet("Index");

  merge(sheet, Range{1, 1, 1, 6});
  set_value(sheet, 1, 1, Value(std::string("FORM 26AS  -  ANNUAL TAX STATEMENT")));
  set_font(sheet, 1, 1, title_font());
  set_fill(sheet, 1, 1, TITLEFILL);
  set_row_height(sheet, 1, 24);

  int row = 3;
  for (std::string_view key : DETAIL_KEYS) {
    auto it = meta.find(std::string(key));
    if (it == meta.end() || !it->second || it->second->empty()) continue;
    set_value(sheet, row, 1, Value(std::string(key)));
    set_font(sheet, row, 1, label_font());
    set_value(sheet, row, 2, Value(*it->second));
    set_font(sheet, row, 2, cell_font());
    ++row;
  }
  const int header_row = row + 1;
  for (std::size_t j = 0; j < INDEX_HEADERS.size(); ++j) {
    set_value(sheet, header_row, static_cast<int>(j) + 1, Value(INDEX_HEADERS[j]));
  }
  style_header(sheet, header_row, static_cast<int>(INDEX_HEADERS.size()));
  if (header_row - 2 >= 3) box(sheet, 3, 1, header_row - 2, 2);

  row = header_row + 1;
  for (const PartTally& part : tally.parts) {
    if (!has_records(part)) continue;
    const PartSums& sums = part.sums;
    const std::array<Value, 8> values = {Value(std::string(part.part->id)),
                                         Value(std::string(part.part->description)),
                                         Value(std::string(nature_or_info(*part.part))),
                                         Value(static_cast<std::int64_t>(part.parties)),
                                         Value(static_cast<std::int64_t>(part.transactions)),
                                         sum_value(sums.amount),
                                         sum_value(sums.tax),
                                         sum_value(sums.deposited)};
    write_cells(sheet, row, values, cell_font());
    ++row;
  }

  const int credit_row = row + 1;
  set_value(sheet, credit_row, 2, Value(std::string(tally.layout->credit_heading)));
  set_font(sheet, credit_row, 2, credit_font());
  set_value(sheet, credit_row, 8, Value(round2(credit_total(tally))));
  set_font(sheet, credit_row, 8, credit_font());
  set_numfmt(sheet, credit_row, 8, NUMFMT);
  set_fill(sheet, credit_row, 8, CREDITFILL);
  set_alignment(sheet, credit_row, 8, RIGHT);
  box(sheet, credit_row, 2, credit_row, 8);

  int below = credit_row + 2;
  if (!status.empty()) below = write_status(sheet, below, status) + 1;
  if (recon) below = write_reconciliation(sheet, below, *recon) + 1;
  write_checks(sheet, below, checks);

  for (std::size_t j = 0; j < INDEX_WIDTHS.size(); ++j)
    set_column_width(sheet, static_cast<int>(j) + 1, INDEX_WIDTHS[j]);
  // Only the title repeats: the parts' header row sits below a varying number of details, and the
  // pages after the first (when there are any) hold failed checks, under headers of their own.
  sheet.print.repeat_rows = RepeatRows{1, 1};
  return sheet;
}

}  // namespace form26as
