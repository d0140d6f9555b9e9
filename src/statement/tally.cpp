#include "statement/tally.h"

#include "statement/cells.h"

namespace form26as {
namespace {

constexpr std::string_view TOTAL_DEFAULT = "Total Default";
constexpr std::string_view TOTAL_TAX = "Total Tax";

// The first value of a record whose key holds the phrase, as a number when it is a plain one.
Value first_under(const Record& record, std::string_view phrase) {
  for (const auto& [key, value] : record.entries) {
    if (key.find(phrase) != std::string::npos) return to_number(value);
  }
  return Absent{};
}

// The defaults part's total, built as its rows go by: the sum of the numbers of its upper-level
// rows, or, when the first row's total is no number (a text such as NIL, or no such column), that
// first value as it stands. A part whose records never fill the upper column counts every row.
struct DefaultsTotal {
  bool started = false;
  Value first;
  bool has_levels = false;
  double upper = 0.0;
  double all = 0.0;

  void add(const Record& record, std::string_view nested_by) {
    const Value v = first_under(record, TOTAL_DEFAULT);
    if (!started) {
      started = true;
      first = v;
    }
    const auto* real = std::get_if<double>(&v);
    if (is_upper_row(record, nested_by)) {
      has_levels = true;
      if (real) upper += *real;
    }
    if (real) all += *real;
  }

  Value result() const {
    if (!started || !is_real(first)) return first;
    return has_levels ? upper : all;
  }
};

// Reads a part's records once, tallies them and checks them against the part's own totals; a
// nested credit part's parties' deposits go on adding to credit_rows in their order.
PartTally tally_part(const PartSource& source, const Layout& layout, const PartSpec& part,
                     const std::function<void(const Record& transaction)>& each_transaction,
                     double& credit_rows) {
  const ColumnWords& words = *layout.words;
  PartTally tally;
  tally.part = &part;
  DefaultsTotal defaults;
  double total_tax = 0.0;
  const bool listed_credit = is_credit(part) && !is_flat(part);
  PartChecks checks = start_part_checks(part, words);
  RecordReader reader = read_records(source, layout, part);
  reader.parser.report_gross = true;
  for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader)) {
    const Record& record = reader.record;
    check_record(checks, made, record, reader.parser);
    if (made == Made::gross) continue;
    if (made == Made::party) {
      ++tally.parties;
      tally.party_transactions.push_back(0);
      tally.sums.amount += party_sum(record, PartyAmount::amount, words);
      tally.sums.tax += party_sum(record, PartyAmount::tax, words);
      const double deposited = party_sum(record, PartyAmount::deposited, words);
      tally.sums.deposited += deposited;
      if (listed_credit) credit_rows += deposited;
      continue;
    }
    ++tally.transactions;
    if (!tally.party_transactions.empty()) ++tally.party_transactions.back();
    if (part.total == SummaryTotal::defaults) defaults.add(record, part.nested_by);
    if (part.total == SummaryTotal::total_tax) {
      const Value v = first_under(record, TOTAL_TAX);
      if (const auto* real = std::get_if<double>(&v)) total_tax += *real;
    }
    if (each_transaction) each_transaction(record);
  }
  switch (part.total) {
    case SummaryTotal::deposited:
      tally.total = tally.sums.deposited;
      break;
    case SummaryTotal::defaults:
      tally.total = defaults.result();
      break;
    case SummaryTotal::total_tax:
      tally.total = total_tax;
      break;
    case SummaryTotal::none:
      tally.total = Absent{};
      break;
  }
  finish_part_checks(checks);
  tally.checks = std::move(checks.checks);
  return tally;
}

}  // namespace

Tally tally_statement(
    const Layout& layout, const PartSource& source,
    const std::function<void(std::size_t part, const Record& transaction)>& each_transaction) {
  Tally tally{&layout, {}, 0.0};
  tally.parts.reserve(layout.parts.size());
  for (std::size_t k = 0; k < layout.parts.size(); ++k) {
    std::function<void(const Record&)> each;
    if (each_transaction)
      each = [&each_transaction, k](const Record& txn) { each_transaction(k, txn); };
    tally.parts.push_back(tally_part(source, layout, layout.parts[k], each, tally.credit_rows));
  }
  return tally;
}

Checks all_checks(const Tally& tally) {
  Checks checks;
  for (const PartTally& part : tally.parts) merge_checks(checks, part.checks);
  return checks;
}

Checks statement_checks(const Checks& document, const Tally& tally) {
  Checks checks = document;
  merge_checks(checks, all_checks(tally));
  return checks;
}

bool has_records(const PartTally& part) {
  return part.parties > 0 || part.transactions > 0;
}

double credit_total(const Tally& tally) {
  double credit = 0.0;
  for (const PartTally& part : tally.parts) {
    if (has_records(part) && is_credit(*part.part)) credit += part.sums.deposited;
  }
  return credit;
}

}  // namespace form26as
