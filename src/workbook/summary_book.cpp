/*
 * Lays out a batch of statements as two in-memory sheets, one with every line and one with the
 * lines marked for attention, and saves them as one workbook. One column table supplies both the
 * headers and the cell values, and write_table turns them into rows and sums. Both sheets are
 * complete before the pending file is started; then the workbook is opened, written, closed,
 * verified and committed, in that order, with a guard to drop what an exception leaves unfinished.
 */
#include "workbook/summary_book.h"

#include <filesystem>
#include <functional>

#include "workbook/file_link.h"
#include "workbook/pending_book.h"
#include "workbook/table.h"
#include "workbook/verify_book.h"
#include "workbook/xlsx_out.h"

namespace form26as {
namespace {

// A column of the summary: its header, whether it is text whatever it holds, and its value.
struct Column {
  std::string header;
  // True keeps write_table from turning text that looks like a number, such as a name of "1234",
  // into one.
  bool text = true;
  std::function<Value(const SummaryLine&)> value;
};

// An empty figure becomes a cell without a value, so it shows blank and not as 0.
Value amount(const std::optional<double>& x) {
  return x ? Value(*x) : Value(Absent{});
}

// The order here is the order on the sheet. Workbook must stay last: summary_sheet never calls the
// last entry's function and puts the link in the last column.
const std::vector<Column>& columns() {
  using L = SummaryLine;
  static const std::vector<Column> COLUMNS = {
      {"Statement", true, [](const L& l) { return Value(l.statement); }},
      {"Name of Assessee", true, [](const L& l) { return Value(l.name); }},
      {"PAN", true, [](const L& l) { return Value(l.pan); }},
      {"Financial Year", true, [](const L& l) { return Value(l.financial_year); }},
      {"Assessment Year", true, [](const L& l) { return Value(l.assessment_year); }},
      {"Layout", true, [](const L& l) { return Value(l.layout); }},
      {"Credit", false, [](const L& l) { return amount(l.credit); }},
      {"Not Final", false, [](const L& l) { return amount(l.not_final); }},
      {"Defaults", false, [](const L& l) { return amount(l.defaults); }},
      {"Checks Failed", false,
       [](const L& l) { return l.checks_failed ? Value(*l.checks_failed) : Value(Absent{}); }},
      {"Result", true, [](const L& l) { return Value(l.result); }},
      {"Workbook", true, [](const L&) { return Value(std::string()); }},  // filled with its link
  };
  return COLUMNS;
}

constexpr int TITLE_ROW = 1;
constexpr int HEADER_ROW = 2;

// One sheet of the summary: the lines (pointers into the caller's list) as a table.
Sheet summary_sheet(const std::string& name, const std::string& title,
                    const std::vector<const SummaryLine*>& lines, const std::string& folder) {
  const std::vector<Column>& cols = columns();
  const int n = static_cast<int>(cols.size());
  Sheet sheet = make_sheet(name);
  // Takes in the header and the data rows but not the TOTAL row: 3 lines give A2:L5, with TOTAL in
  // row 6.
  set_filter(sheet, Range{HEADER_ROW, 1, HEADER_ROW + static_cast<int>(lines.size()), n});
  std::vector<bool> text_only;
  for (const Column& c : cols) text_only.push_back(c.text);
  // Filled while the rows are written but applied afterwards, since add_row gives each data cell
  // its whole style and would replace a link font set earlier.
  std::vector<FileLink> links(lines.size());
  TableResult t = write_table(
      sheet, TITLE_ROW, summary_headers(), lines.size(),
      [&](std::size_t i, std::vector<Value>& values) {
        const SummaryLine& line = *lines[i];
        for (std::size_t j = 0; j + 1 < cols.size(); ++j) values[j] = cols[j].value(line);
        if (!line.workbook.empty()) {
          links[i] = file_link(folder, line.workbook);
          values.back() = Value(links[i].shown);
        }
      },
      title, {}, std::nullopt, text_only);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (links[i].url.empty()) continue;
    const int row = HEADER_ROW + 1 + static_cast<int>(i);
    set_link(sheet, row, n, std::move(links[i].url));
    // Replaces the font only, so the table's border and alignment stay. The row is still in the
    // model because write_table gets no rows_done here.
    set_font(sheet, row, n, link_font());
  }
  autosize(sheet, t.widths);
  freeze_panes(sheet, t.header_row + 1, 1);
  sheet.print.repeat_rows = RepeatRows{TITLE_ROW, HEADER_ROW};
  sheet.gridlines = true;
  return sheet;
}

// Drops the unfinished workbook and its file (nameless: it goes when closed).
struct Cleanup {
  XlsxBook& book;
  PendingBook& pending;
  ~Cleanup() {
    discard_book(book);
    drop_pending(pending);
  }
};

}  // namespace

const std::vector<std::string>& summary_headers() {
  // Built once from columns(), so headers and values cannot drift apart.
  static const std::vector<std::string> HEADERS = [] {
    std::vector<std::string> h;
    for (const Column& c : columns()) h.push_back(c.header);
    return h;
  }();
  return HEADERS;
}

void write_summary_book(const std::vector<SummaryLine>& lines, const SavePlan& plan) {
  std::vector<const SummaryLine*> all, attention;
  for (const SummaryLine& line : lines) {
    all.push_back(&line);
    if (line.attention) attention.push_back(&line);
  }
  // Links start from the folder the summary is seen in (its path as given), where a relative
  // link is resolved when the summary is opened.
  const std::string folder = std::filesystem::path(plan.shown).parent_path().string();
  const std::string count =
      std::to_string(lines.size()) + " statement" + (lines.size() == 1 ? "" : "s");
  // Laid out before start_pending, so a layout error such as too many rows throws before there is
  // a file to drop.
  Sheet statements =
      summary_sheet("Statements", "STATEMENTS  |  " + count + " of the batch", all, folder);
  Sheet to_do = summary_sheet("Attention",
                              "ATTENTION  |  " + std::to_string(attention.size()) + " of " + count +
                                  ": failed, a failed check, credit not final or defaults payable",
                              attention, folder);

  PendingBook pending = start_pending(plan);
  XlsxBook book;
  // Declared after book and pending, so it is destroyed before them. It runs on success too, after
  // commit_pending.
  Cleanup cleanup{book, pending};
  book = open_book(pending.library_path, plan.shown, plan.folder);
  lxw_worksheet* first = add_sheet(book, statements.name);
  lxw_worksheet* second = add_sheet(book, to_do.name);
  write_sheet(book, first, std::move(statements));
  write_sheet(book, second, std::move(to_do));
  const std::vector<CheckedPart> packed = close_book(book);
  // Must come before commit_pending: a throw here skips the commit.
  verify_book(pending.fd, plan.shown, plan.folder, packed);
  commit_pending(pending, plan);
}

}  // namespace form26as
