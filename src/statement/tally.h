// What is kept of a statement's parts once their rows have gone by: counts, sums, each party's own
// number of transactions and the summary's total, never the records themselves, so a long
// statement needs no more memory than a short one.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "statement/catalogue.h"
#include "statement/checks.h"
#include "statement/records.h"
#include "statement/types.h"

namespace form26as {

// A part's sums over its party records; 0 when nothing was a number.
struct PartSums {
  double amount = 0.0;     // PartyAmount::amount
  double tax = 0.0;        // PartyAmount::tax
  double deposited = 0.0;  // PartyAmount::deposited
};

struct PartTally {
  const PartSpec* part = nullptr;  // the catalogue's entry
  std::size_t parties = 0;
  std::size_t transactions = 0;
  PartSums sums;  // over the parties, in party order
  // The transactions listed under each party, in party order (parties that share a name, such
  // as a bank's branches, are counted apart).
  std::vector<std::int64_t> party_transactions;
  Value total;    // what the summary shows as the part's total (see SummaryTotal)
  Checks checks;  // the part checked against its own printed totals and serial numbers
};

// A statement's parts, every part of its layout in the layout's order.
struct Tally {
  const Layout* layout = &NUMBERED;
  std::vector<PartTally> parts;
  // The deposited totals of the nested credit parts' parties added one after the other in their
  // order, as a spreadsheet adds them down a list of those parties (see credit_total for the
  // credit itself, which adds part by part).
  double credit_rows = 0.0;
};

// The checks of every part, in the layout's order.
Checks all_checks(const Tally& tally);

// Every check of a statement: those of the document as a whole (check_document), then every
// part's. The one place the two are put together; the Index sheet, the window and the command
// line all show this list.
Checks statement_checks(const Checks& document, const Tally& tally);

// Tallies every part of the layout, in order, each read once from source, and checks each
// against its own printed totals. each_transaction, when given, sees every transaction record
// with the index of its part in layout.parts (the record is valid during the call only). Throws
// what the source or each_transaction throws.
//
//   Tally tally = tally_statement(layout, memory_source(rows));
//   double credit = credit_total(tally);
Tally tally_statement(
    const Layout& layout, const PartSource& source,
    const std::function<void(std::size_t part, const Record& transaction)>& each_transaction = {});

// Whether the part holds any record; the Index sheet and the summary list only those.
bool has_records(const PartTally& part);

// The sum of the deposited sums of the layout's "Credit" parts, unrounded; round it to the paisa
// before showing it.
double credit_total(const Tally& tally);

}  // namespace form26as
