#include "statement/tally.h"

#include "statement/cells.h"
#include "statement/part_parser.h"

namespace form26as {
namespace {

// A party's value under the first key holding one of the keywords, as a number; 0 otherwise.
double amount_of(const Record& party, std::initializer_list<std::string_view> keywords) {
  Value v = pick(party, keywords);
  if (is_absent(v)) v = std::string();
  v = to_number(v);
  if (const auto* real = std::get_if<double>(&v)) return *real;
  return 0.0;
}

}  // namespace

void add_party(PartTally& tally, const Record& party) {
  ++tally.parties;
  tally.sums.amount += amount_of(party, {"Total Amount", "Total Transaction"});
  tally.sums.tax += amount_of(party, {"Total Tax"});
  tally.sums.deposited += amount_of(party, {"Total TDS", "Total TCS"});
}

void add_transaction(PartTally& tally, const Record& txn) {
  ++tally.transactions;
  if (!tally.first_transaction) tally.first_transaction = txn;
  const Value* name = record_find(txn, PARTY_NAME_KEY);
  ++tally.per_party_name[name ? *name : Value()];
}

Tally tally_of(const Parsed& parsed) {
  Tally tally;
  tally.reserve(parsed.size());
  for (const ParsedPart& part : parsed) {
    PartTally t;
    t.numeral = part.numeral;
    for (const Record& party : part.parties) add_party(t, party);
    for (const Record& txn : part.transactions) add_transaction(t, txn);
    tally.push_back(std::move(t));
  }
  return tally;
}

}  // namespace form26as
