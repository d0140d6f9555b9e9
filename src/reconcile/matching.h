// The matching's four steps over the open items (work.h), each settling the items it decides:
// reversals on each side, one to one in the same quarter, one to one in another quarter, then
// the sums of what is left per (TAN, quarter). Run them in that order. Each step takes the items
// in rank order and breaks every tie by rank, so its outcome depends on content alone. Nothing
// here throws but std::bad_alloc; each step is O(n log n) (pool.h says what a search may add).
#pragma once

#include <cstddef>
#include <vector>

#include "reconcile/work.h"

namespace form26as {

// Counts the match groups handed out; each step takes new numbers from it.
struct Groups {
  std::size_t next = 0;
  std::size_t take() { return next++; }
};

// Within one side and one TAN, a negative line and a positive line of exactly the same absolute
// tax cancel: each negative (in rank order) takes the positive of its own quarter with the
// nearest date, else the positive of any quarter with the nearest date (ties: the lower rank).
// Both become Reversed, one group.
void cancel_reversals(std::vector<Item>& items, Side side, Groups& groups);

// Each open statement line (in rank order: TAN, date, tax, place) takes the open books line of
// its TAN and quarter within tolerance with the nearest date, then the smallest difference, then
// the lowest rank: both Matched. Then the same for the statement lines still open among the books
// lines of their TAN in other quarters: Matched, other quarter. tans: the TAN list's size.
void match_one_to_one(std::vector<Item>& items, std::size_t tans, Paise tolerance, Groups& groups);

// What is left, per (TAN, quarter): both sides with sums within tolerance, Matched in total (one
// group); both sides otherwise, Differs; one side alone, Only in statement / Only in books.
void settle_totals(std::vector<Item>& items, std::size_t tans, Paise tolerance, Groups& groups);

}  // namespace form26as
