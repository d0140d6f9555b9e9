/*
 * Folds a part's transactions one at a time into a count, the first record and per-name counts, so
 * a streaming caller and tally_of get the same result.
 */
#include "workbook/tally.h"

#include "statement/part_parser.h"

namespace form26as {

void add_transaction(PartTally& tally, const Record& txn) {
  ++tally.transactions;
  if (!tally.first_transaction) tally.first_transaction = txn;
  const Value* name = record_find(txn, PARTY_NAME_KEY);
  // A transaction without the name key is counted under a default Value.
  ++tally.per_party_name[name ? *name : Value()];
}

Tally tally_of(const Parsed& parsed) {
  Tally tally;
  tally.reserve(parsed.size());
  for (const ParsedPart& part : parsed) {
    PartTally t;
    t.numeral = part.numeral;
    t.parties = part.parties;
    for (const Record& txn : part.transactions) add_transaction(t, txn);
    tally.push_back(std::move(t));
  }
  return tally;
}

}  // namespace form26as
