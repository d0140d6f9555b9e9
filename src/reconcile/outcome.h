// What the settled items (work.h) become: the Reconciliation sheet's rows, one per TAN and one
// per books party without deductor, and the Reconciliation Lines sheet's rows in content order
// with their match numbers. Nothing here throws but std::bad_alloc; O(n log n).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reconcile/parties.h"
#include "reconcile/work.h"

namespace form26as {

// Everything the outcome reads: both sides, every books line's identity, the sorted TAN list
// the items' tan indexes point into, and the items, every one settled.
struct Settled {
  const StatementSide& statement;
  const Books& books;
  const std::vector<Identity>& ids;
  const std::vector<std::string>& tans;
  const std::vector<Item>& items;
  std::size_t groups = 0;  // how many match groups were handed out
  Paise tolerance = 0;
};

// The deductor rows (as Reconciliation::deductors says). row_of gets, per item, the index of its
// row, or NONE for an unreadable books line, which belongs to no row.
std::vector<DeductorRow> deductor_rows(const Settled& settled, std::vector<std::size_t>& row_of);

// Every line's outcome in content order (as Reconciliation::lines says), matches numbered from
// 1 in that order. row_of as deductor_rows gave it. The texts of the statement's lines are moved
// into their outcomes, not copied: statement_lines must be settled.statement.lines, and only
// their numbers (date, quarter, amounts, place) may be read afterwards.
std::vector<LineOutcome> line_outcomes(const Settled& settled,
                                       const std::vector<std::size_t>& row_of,
                                       std::vector<StatementLine>& statement_lines);

}  // namespace form26as
