/*
 * Reads figures out of transaction records and sums them by section, booking status and quarter.
 * start_views must come first, since it sizes the per-part column caches that add_transaction
 * relies on; section_rows and status_totals then copy the sums out. The party reader is a separate
 * pass with its own cache, but it shares transaction_figures and add_to_split, so both routes
 * place a deposit in the same way.
 */
#include "statement/views.h"

#include <algorithm>
#include <span>

#include "statement/cells.h"
#include "text/text.h"

namespace form26as {
namespace {

// Where each figure's column is found, by the start of its label key (see label_key).
void find_columns(FigureColumns& columns, const Record& txn, const ColumnWords& words) {
  // Starts from nothing, so no position from the previous headers survives.
  columns = FigureColumns{};
  std::optional<std::size_t> deposit_date;
  for (std::size_t i = 0; i < txn.entries.size(); ++i) {
    const std::string& key = txn.entries[i].first;
    columns.keys.push_back(key);
    const std::string k = label_key(key);
    auto first = [&](std::optional<std::size_t>& at, std::span<const std::string_view> starts) {
      // The leftmost matching header wins. Each figure is tested separately, so one column may
      // serve several figures.
      if (at) return;
      for (std::string_view s : starts) {
        if (k.starts_with(s)) {
          at = i;
          return;
        }
      }
    };
    first(columns.section, words.section);
    first(columns.date, words.date);
    first(deposit_date, words.deposit_date);
    first(columns.status, words.status);
    first(columns.amount, words.paid);
    first(columns.tax, words.deducted);
    first(columns.deposited, words.deposited_txn);
  }
  // The fallback waits until the scan ends, so a deposit date standing left of the transaction
  // date doesn't take its place.
  if (!columns.date) columns.date = deposit_date;
}

// Order counts as well as names, because the cached positions are indexes into entries.
bool same_keys(const FigureColumns& columns, const Record& txn) {
  if (columns.keys.size() != txn.entries.size()) return false;
  for (std::size_t i = 0; i < txn.entries.size(); ++i) {
    if (columns.keys[i] != txn.entries[i].first) return false;
  }
  return true;
}

const std::string* text_at(const Record& txn, std::optional<std::size_t> at) {
  return at ? std::get_if<std::string>(&txn.entries[*at].second) : nullptr;
}

double number_at(const Record& txn, std::optional<std::size_t> at) {
  if (!at) return 0.0;
  const Value v = to_number(txn.entries[*at].second);
  const auto* real = std::get_if<double>(&v);
  return real ? *real : 0.0;
}

// A section split into runs of ASCII digits and runs of other bytes.
struct Run {
  bool digits = false;
  std::string_view text;
};

// Splits "194A" into "194" and "A". The character at i always matches its own kind, so each run
// has at least one byte and the loop advances. The runs are views into s and must not outlive it.
std::vector<Run> runs_of(std::string_view s) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < s.size();) {
    const bool d = s[i] >= '0' && s[i] <= '9';
    std::size_t j = i;
    while (j < s.size() && (s[j] >= '0' && s[j] <= '9') == d) ++j;
    runs.push_back({d, s.substr(i, j - i)});
    i = j;
  }
  return runs;
}

// <0, 0, >0 as a run of digits compares by its value, other runs by their bytes; digits first.
int compare_runs(const Run& a, const Run& b) {
  if (a.digits != b.digits) return a.digits ? -1 : 1;
  if (!a.digits) return a.text.compare(b.text);
  // Keeps the last digit, so "000" becomes "0" and not an empty run.
  auto strip = [](std::string_view t) {
    while (t.size() > 1 && t.front() == '0') t.remove_prefix(1);
    return t;
  };
  const std::string_view x = strip(a.text), y = strip(b.text);
  // Without leading zeros, the longer number is the larger, and equal lengths compare by bytes as
  // they do by value: "007" becomes "7" and sorts before "12". Nothing is converted, so long runs
  // can't overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y);
}

}  // namespace

TransactionFigures transaction_figures(FigureColumns& columns, const Record& txn,
                                       const ColumnWords& words, std::optional<int> fy_start) {
  // Must run before any cell is read: text_at and number_at use the positions without a range
  // check.
  if (!same_keys(columns, txn)) find_columns(columns, txn, words);
  TransactionFigures f;
  if (columns.section) {
    const std::string* s = text_at(txn, columns.section);
    // A column whose cell isn't text gives an empty section, which is still counted in a section
    // row; only a missing column leaves nullopt.
    f.section = s ? std::string(trim(*s)) : std::string();
  }
  const std::string* date = text_at(txn, columns.date);
  f.quarter = date ? quarter_of(*date, fy_start) : Quarter::outside;
  if (const std::string* status = text_at(txn, columns.status))
    f.status = std::string(trim(*status));
  f.amount = number_at(txn, columns.amount);
  f.tax = number_at(txn, columns.tax);
  f.deposited = number_at(txn, columns.deposited);
  return f;
}

void add_to_split(QuarterSplit& split, const TransactionFigures& txn) {
  // The slot for dates outside the year is filled too, so the slots add up to deposited.
  split.quarters[static_cast<std::size_t>(txn.quarter)] += txn.deposited;
  split.deposited += txn.deposited;
  if (txn.status != FINAL_STATUS) split.not_final += txn.deposited;
}

ViewTally start_views(const Layout& layout, std::optional<int> fy_start) {
  ViewTally views;
  views.layout = &layout;
  views.fy_start = fy_start;
  views.columns.resize(layout.parts.size());
  return views;
}

void add_transaction(ViewTally& views, std::size_t part, const Record& txn) {
  // The bound is tested first, since parts[part] is read right after it.
  if (part >= views.columns.size() || !is_credit(views.layout->parts[part])) return;
  const TransactionFigures f =
      transaction_figures(views.columns[part], txn, *views.layout->words, views.fy_start);
  StatusTotal& status = views.status[f.status];
  status.status = f.status;
  ++status.transactions;
  status.deposited += f.deposited;
  if (!f.section) return;
  // The key pairs part and section, so the same section in two parts gets two rows.
  auto [it, added] = views.sections.try_emplace({part, *f.section});
  SectionRow& row = it->second;
  if (added) {
    row.part = &views.layout->parts[part];
    row.section = *f.section;
  }
  ++row.transactions;
  row.amount += f.amount;
  row.tax += f.tax;
  add_to_split(row.split, f);
}

std::vector<SectionRow> section_rows(const ViewTally& views) {
  std::vector<std::pair<std::size_t, const SectionRow*>> order;
  order.reserve(views.sections.size());
  for (const auto& [key, row] : views.sections) order.emplace_back(key.first, &row);
  // The map orders sections by bytes, which puts "1941" before "194A"; here 194 is compared with
  // 1941 as numbers, so "194A" comes first.
  std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return section_less(a.second->section, b.second->section);
  });
  std::vector<SectionRow> rows;
  rows.reserve(order.size());
  for (const auto& entry : order) rows.push_back(*entry.second);
  return rows;
}

std::vector<StatusTotal> status_totals(const ViewTally& views, const StatusLegend& printed) {
  std::vector<StatusTotal> totals;
  for (const auto& [letter, total] : views.status) {
    totals.push_back(total);
    totals.back().meaning = status_meaning(letter, printed, *views.layout);
  }
  return totals;
}

bool section_less(std::string_view a, std::string_view b) {
  const std::vector<Run> x = runs_of(a), y = runs_of(b);
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    if (const int c = compare_runs(x[i], y[i]); c != 0) return c < 0;
  }
  // All shared runs are equal here, so the shorter code leads: "194" before "194A".
  if (x.size() != y.size()) return x.size() < y.size();
  return a < b;  // "01" and "1" stay apart, in a fixed order
}

std::string status_meaning(std::string_view status, const StatusLegend& printed,
                           const Layout& layout) {
  if (status.empty()) return std::string(NO_STATUS);
  for (const PrintedStatus& p : printed) {
    if (p.letter == status) return p.meaning;
  }
  for (const StatusMeaning& s : layout.statuses) {
    if (s.letter == status) return std::string(s.meaning);
  }
  return {};
}

NotFinal not_final(const std::vector<StatusTotal>& status) {
  NotFinal sum;
  for (const StatusTotal& s : status) {
    if (s.status == FINAL_STATUS) continue;
    sum.transactions += s.transactions;
    sum.deposited += s.deposited;
  }
  return sum;
}

// The reader keeps a pointer to the layout's words, so they must outlive it.
PartyQuarterReader read_party_quarters(const PartSource& source, const Layout& layout,
                                       const PartSpec& part, std::optional<int> fy_start) {
  PartyQuarterReader r{
      read_records(source, layout, part), layout.words, {}, fy_start, std::nullopt, {}, false};
  return r;
}

// A party is complete only when the next party or the end is met, so one party is always read
// ahead. With party A, deposits 100 and 50, then party B and the end, the first call stops at B
// and gives A with 150, the second gives B with zeros, and the third returns false.
bool next_party_quarters(PartyQuarterReader& r, PartyQuarters& out) {
  while (!r.done) {
    const Made made = next_record(r.reader);
    if (made == Made::transaction) {
      if (r.pending)
        add_to_split(r.split,
                     transaction_figures(r.columns, r.reader.record, *r.words, r.fy_start));
      continue;
    }
    // The end goes through the same path as a party, so the last pending one is still handed out.
    if (made == Made::nothing) r.done = true;
    if (made != Made::party && made != Made::nothing) continue;
    std::optional<PartyLine> next;
    if (made == Made::party) next = party_line(r.reader.record, *r.words);
    if (r.pending) {
      out = PartyQuarters{std::move(*r.pending), r.split};
      // At the end next is empty, which clears pending; a moved-from optional would still count as
      // holding a party.
      r.pending = std::move(next);
      r.split = QuarterSplit{};
      return true;
    }
    r.pending = std::move(next);
  }
  return false;
}

}  // namespace form26as
