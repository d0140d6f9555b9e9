#include "statement/checks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "statement/catalogue.h"
#include "statement/cells.h"
#include "statement/records.h"
#include "text/text.h"

namespace form26as {
namespace {

constexpr std::string_view TOTAL = "total";

// The transaction column a party column pairs with: "Total X" with "X", or with a column of the
// same label. Empty when none does.
std::string paired_column(const std::string& party_col, const CompressedRow& txn_cols) {
  const std::string key = label_key(party_col);
  const std::string without_total =
      key.starts_with(TOTAL) ? key.substr(TOTAL.size()) : std::string();
  for (const std::string& col : txn_cols) {
    const std::string k = label_key(col);
    if (k == key || (!without_total.empty() && k == without_total)) return col;
  }
  return {};
}

std::optional<double> real_of(const Value& v) {
  const Value n = to_number(v);
  if (const auto* real = std::get_if<double>(&n)) return *real;
  return std::nullopt;
}

std::optional<double> real_at(const Record& record, std::string_view key) {
  const Value* v = record_find(record, key);
  return v ? real_of(*v) : std::nullopt;
}

// The serial number a record starts with, when it is a whole number.
std::optional<std::int64_t> serial_of(const Record& record) {
  if (record.entries.empty()) return std::nullopt;
  const std::optional<double> v = real_of(record.entries.front().second);
  if (!v || *v != std::floor(*v) || std::abs(*v) > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(*v);
}

bool same_to_the_paisa(double a, double b) {
  return std::llround(a * 100) == std::llround(b * 100);
}

std::string text_of(const Value& v) {
  const auto* t = std::get_if<std::string>(&v);
  return t ? *t : std::string();
}

bool is_flat(const PartChecks& c) {
  return is_flat(*c.part);
}

// The name a failure gives the current upper-level record: a party's name, or a year.
std::string upper_name(const PartChecks& c) {
  if (!c.upper) return {};
  if (is_flat(c)) {
    const Value* v = record_find(*c.upper, c.part->nested_by);
    return v ? text_of(*v) : std::string();
  }
  return text_of(pick(*c.upper, c.words->name));
}

CheckFailure failure(const PartChecks& c, std::string what, std::optional<double> printed,
                     std::optional<double> read) {
  CheckFailure f;
  f.part = std::string(c.part->id);
  f.party = upper_name(c);
  if (c.upper) f.sr = serial_of(*c.upper);
  f.what = std::move(what);
  f.printed = printed;
  f.read = read;
  return f;
}

// The columns of the current upper-level record that its lower rows add up to. A party's
// "Total X" pairs with the transactions' "X" (or a column of the same label); a year's amounts
// pair with its TAN rows' columns of the same label.
// Works the pairing out once for each new pair of headers; statements repeat their headers for
// every party, so this runs a handful of times per part.
const PartChecks::Pairing& pairing_of(PartChecks& c, const Record& upper,
                                      const CompressedRow& lower_cols) {
  PartChecks::Pairing& p = c.pairing;
  bool same = p.lower_cols == lower_cols && p.upper_cols.size() == upper.entries.size();
  for (std::size_t i = 0; same && i < upper.entries.size(); ++i)
    same = p.upper_cols[i] == upper.entries[i].first;
  if (same) return p;
  p = {};
  p.lower_cols = lower_cols;
  for (const auto& entry : upper.entries) p.upper_cols.push_back(entry.first);
  const std::string& serial_col = upper.entries.front().first;
  for (const std::string& key : p.upper_cols) {
    const bool total = label_key(key).starts_with(TOTAL);
    if (total) p.totals.push_back(key);
    if (is_flat(c)) {
      if (key == serial_col || key == c.part->nested_by) continue;
      for (const std::string& col : lower_cols) {
        if (col == key) p.pairs.emplace_back(key, col);
      }
    } else if (total) {
      std::string col = paired_column(key, lower_cols);
      if (!col.empty()) p.pairs.emplace_back(key, std::move(col));
    }
  }
  return p;
}

void pair_columns(PartChecks& c, const CompressedRow& lower_cols) {
  c.pairs.clear();
  c.sums.clear();
  if (!c.upper || c.upper->entries.empty()) return;
  for (const auto& pair : pairing_of(c, *c.upper, lower_cols).pairs) {
    if (real_at(*c.upper, pair.first)) c.pairs.push_back(pair);  // only totals printed as numbers
  }
  c.sums.assign(c.pairs.size(), 0.0);
}

// Once per nested part: the transaction header holds a column for each amount the part lists
// transaction by transaction (a header cell lost in reading shows here).
void check_headers(PartChecks& c, const CompressedRow& txn_cols) {
  if (c.headers_checked || is_flat(c) || !c.upper) return;
  c.headers_checked = true;
  const Itemized& items = c.part->itemized;
  const std::pair<bool, PartyAmount> wanted[] = {{items.amount, PartyAmount::amount},
                                                 {items.tax, PartyAmount::tax},
                                                 {items.deposited, PartyAmount::deposited}};
  for (const auto& [want, which] : wanted) {
    if (!want) continue;
    const std::optional<std::string> col = party_amount_column(*c.upper, which, *c.words);
    if (!col) continue;
    CheckFailure f;
    f.part = std::string(c.part->id);
    f.what = "transaction header: no column for '" + *col + "'";
    record_check(c.checks, !paired_column(*col, txn_cols).empty(), std::move(f));
  }
}

// One more serial number of a sequence: it must be the one expected. The sequence goes on from
// the number read, so one lost row is one break.
void take_serial(const PartChecks& c, const Record& record, std::int64_t& next,
                 std::optional<CheckFailure>& first_break, const char* what) {
  const std::optional<std::int64_t> sr = serial_of(record);
  if (!first_break && sr != next) {
    first_break =
        failure(c, what, sr ? std::optional<double>(static_cast<double>(*sr)) : std::nullopt,
                static_cast<double>(next));
  }
  next = sr ? *sr + 1 : next + 1;
}

// Checks the upper-level record that just ended: its printed totals and its rows' serials.
void finish_upper(PartChecks& c) {
  if (!c.upper) return;
  for (std::size_t i = 0; i < c.pairs.size(); ++i) {
    const double printed = *real_at(*c.upper, c.pairs[i].first);
    const bool passed = same_to_the_paisa(printed, c.sums[i]);
    record_check(c.checks, passed,
                 passed ? CheckFailure{} : failure(c, c.pairs[i].second, printed, c.sums[i]));
  }
  if (c.next_lower > 1 || c.lower_break)
    record_check(c.checks, !c.lower_break, c.lower_break.value_or(CheckFailure{}));
  c.upper.reset();
  c.pairs.clear();
  c.sums.clear();
}

void start_upper(PartChecks& c, const Record& record, const PartParser& parser) {
  finish_upper(c);
  c.upper = record;
  take_serial(c, record, c.next_upper, c.upper_break,
              is_flat(c) ? "Sr. No. of the rows" : "Sr. No. of the parties");
  c.next_lower = 1;
  c.lower_break.reset();
  if (!is_flat(c) && !record.entries.empty()) {
    const CompressedRow no_cols;
    for (const std::string& key :
         pairing_of(c, record, parser.txn_cols ? *parser.txn_cols : no_cols).totals) {
      const std::optional<double> v = real_at(record, key);
      if (!v) continue;
      auto it = std::find_if(c.party_totals.begin(), c.party_totals.end(),
                             [&](const auto& t) { return t.first == key; });
      if (it == c.party_totals.end()) {
        c.party_totals.emplace_back(key, *v);
      } else {
        it->second += *v;
      }
    }
  }
  if (parser.txn_cols) pair_columns(c, *parser.txn_cols);  // until the rows' own header comes
}

void check_gross(PartChecks& c, const Record& gross) {
  for (const auto& entry : gross.entries) {
    // A named reference, not a structured binding: clang 14 cannot capture those in a lambda.
    const std::string& key = entry.first;
    const std::optional<double> printed = real_of(entry.second);
    if (!printed) continue;
    auto it = std::find_if(c.party_totals.begin(), c.party_totals.end(),
                           [&](const auto& t) { return t.first == key; });
    const double read = it == c.party_totals.end() ? 0.0 : it->second;
    CheckFailure f;
    f.part = std::string(c.part->id);
    f.what = "Gross Total of " + key;
    f.printed = printed;
    f.read = read;
    record_check(c.checks, same_to_the_paisa(*printed, read), std::move(f));
  }
}

}  // namespace

void record_check(Checks& checks, bool passed, CheckFailure failure) {
  ++checks.made;
  if (passed) return;
  ++checks.failed;
  if (checks.failures.size() < MAX_KEPT_FAILURES) checks.failures.push_back(std::move(failure));
}

void merge_checks(Checks& checks, const Checks& other) {
  checks.made += other.made;
  checks.failed += other.failed;
  for (const CheckFailure& f : other.failures) {
    if (checks.failures.size() >= MAX_KEPT_FAILURES) break;
    checks.failures.push_back(f);
  }
}

Checks check_document(std::size_t headings_found) {
  Checks checks;
  CheckFailure f;
  f.what =
      "no part heading found: the file does not look like an Annual Tax Statement, or has a "
      "layout this version does not read";
  record_check(checks, headings_found > 0, std::move(f));
  return checks;
}

std::string checks_line(const Checks& checks) {
  if (checks.failed == 0) return "Checks: " + std::to_string(checks.made) + " passed";
  return "Checks: " + std::to_string(checks.failed) + " of " + std::to_string(checks.made) +
         " failed";
}

PartChecks start_part_checks(const PartSpec& part, const ColumnWords& words) {
  PartChecks c;
  c.part = &part;
  c.words = &words;
  return c;
}

void check_record(PartChecks& c, Made made, const Record& record, const PartParser& parser) {
  if (made == Made::gross) {
    check_gross(c, record);
    return;
  }
  const bool upper = is_flat(c)
                         ? made == Made::transaction && is_upper_row(record, c.part->nested_by)
                         : made == Made::party;
  if (upper) {
    start_upper(c, record, parser);
    return;
  }
  if (made != Made::transaction) return;
  if (!c.upper) {
    // A flat part without levels (or rows before its first upper row): one run of serials.
    if (is_flat(c)) take_serial(c, record, c.next_upper, c.upper_break, "Sr. No. of the rows");
    return;
  }
  if (c.next_lower == 1 && !c.lower_break && parser.txn_cols) {
    check_headers(c, *parser.txn_cols);
    pair_columns(c, *parser.txn_cols);
  }
  take_serial(c, record, c.next_lower, c.lower_break,
              is_flat(c) ? "Sr. No. of the rows under it" : "Sr. No. of the transactions");
  for (std::size_t i = 0; i < c.pairs.size(); ++i) {
    if (const std::optional<double> v = real_at(record, c.pairs[i].second)) c.sums[i] += *v;
  }
}

void finish_part_checks(PartChecks& c) {
  finish_upper(c);
  if (c.next_upper > 1 || c.upper_break)
    record_check(c.checks, !c.upper_break, c.upper_break.value_or(CheckFailure{}));
}

std::string describe(const CheckFailure& f) {
  if (f.part.empty()) return f.what;  // the document as a whole
  // A statement's part by its number or letter; a check of another kind (the reconciliation
  // with the books) by its own name.
  const bool statement_part =
      find_part(NUMBERED, f.part) != nullptr || find_part(LETTERED, f.part) != nullptr;
  std::string out = statement_part ? "Part " + f.part : f.part;
  if (!f.party.empty() || f.sr) {
    out += ", party";
    if (f.sr) out += " " + std::to_string(*f.sr);
    if (!f.party.empty()) out += " " + f.party;
  }
  out += ": " + f.what;
  auto amount = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::string(buf);
  };
  if (f.printed) out += " printed " + amount(*f.printed);
  if (f.read) out += (f.printed ? ", read " : " read ") + amount(*f.read);
  return out;
}

}  // namespace form26as
