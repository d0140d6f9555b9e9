/*
 * Pairs statement and books lines by tax and date, and sorts out what cannot be paired. Every step
 * works on the same items vector, looks only at items still open, and records its decision through
 * settle, so an earlier step takes lines away from the later ones. The pairing steps put the
 * candidates into pools, then let the other lines draw from them in rank order; a drawn entry
 * leaves its pool and cannot be used twice. The last step works on sums instead of single lines.
 * Group numbers come from one shared counter, so they stay distinct across steps.
 */
#include "reconcile/matching.h"

#include <algorithm>
#include <array>

#include "reconcile/pool.h"

namespace form26as {
namespace {

Paise magnitude(Paise tax) {
  return tax < 0 ? -tax : tax;
}

// The quarter's numeric value serves as an index, so it must stay below QUARTER_SLOTS.
std::size_t slot(const Item& item) {
  return static_cast<std::size_t>(item.quarter);
}

// The entry's last field is the index into items, which is how a taken entry leads back to the
// item to settle.
PoolEntry entry_of(const std::vector<Item>& items, std::size_t i) {
  return {items[i].day, items[i].tax, items[i].rank, i};
}

// The indexes of the open items that pass keep, in rank order.
template <typename Keep>
std::vector<std::size_t> open_in_rank_order(const std::vector<Item>& items, Side side, Keep keep) {
  // The list is fixed when it is built: an item settled later stays in it, so a caller must not
  // settle lines it has yet to visit unless it skips them itself.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].open && items[i].side == side && keep(items[i])) out.push_back(i);
  std::sort(out.begin(), out.end(),
            [&](std::size_t a, std::size_t b) { return items[a].rank < items[b].rank; });
  return out;
}

// The negatives of one (TAN, absolute tax) take their positives.
void cancel_run(std::vector<Item>& items, const std::vector<std::size_t>& run, Groups& groups) {
  // Most runs are all of one sign: nothing in them cancels.
  const auto negative = [&](std::size_t i) { return items[i].tax < 0; };
  if (std::all_of(run.begin(), run.end(), negative) ||
      std::none_of(run.begin(), run.end(), negative))
    return;
  // Declared before the pools so that it is destroyed after them; their nodes live in it.
  std::pmr::unsynchronized_pool_resource memory;
  std::array<Pool, QUARTER_SLOTS> quarters{Pool(&memory), Pool(&memory), Pool(&memory),
                                           Pool(&memory), Pool(&memory)};
  Pool any(&memory);
  for (std::size_t i : run) {
    if (items[i].tax < 0) continue;
    // Each positive goes into two pools, its quarter's and the one for all quarters. Whichever
    // gives it up, it must be erased from the other too, or a second negative could take it again.
    pool_add(quarters[slot(items[i])], entry_of(items, i));
    pool_add(any, entry_of(items, i));
  }
  for (std::size_t i : run) {  // in rank order
    if (items[i].tax > 0) continue;
    const Item& negative = items[i];
    const Paise tax = -negative.tax;
    // Tolerance 0 admits the exact amount only: a line of -500 looks for +500. As every positive
    // in the run has that amount, the search in its own quarter fails only when that pool is
    // empty.
    std::optional<PoolEntry> taken = pool_take(quarters[slot(negative)], negative.day, tax, 0);
    if (taken) {
      pool_erase(any, *taken);
    } else if ((taken = pool_take(any, negative.day, tax, 0))) {
      pool_erase(quarters[slot(items[taken->item])], *taken);
    } else {
      continue;
    }
    const std::size_t group = groups.take();
    settle(items[i], LineResult::reversed, group);
    settle(items[taken->item], LineResult::reversed, group);
  }
}

// Makes pools n empty pools on memory. (A copied Pool would take the heap: a pmr container's
// copy does not keep its memory.)
void fresh_pools(std::vector<Pool>& pools, std::size_t n, std::pmr::memory_resource& memory) {
  pools.clear();
  // Reserving first means the vector never regrows while it is filled, so no Pool is moved or
  // copied.
  pools.reserve(n);
  for (std::size_t i = 0; i < n; ++i) pools.emplace_back(&memory);
}

}  // namespace

void cancel_reversals(std::vector<Item>& items, Side side, Groups& groups) {
  // Zero taxes stay out: they have no sign, so there is nothing to cancel.
  std::vector<std::size_t> lines =
      open_in_rank_order(items, side, [](const Item& item) { return item.tax != 0; });
  // The sort has to be stable, as cancel_run relies on rank order within each run. Taxes 500,
  // -300, -500 of one TAN, in rank order, become the runs -300 and 500, -500.
  std::stable_sort(lines.begin(), lines.end(), [&](std::size_t a, std::size_t b) {
    if (items[a].tan != items[b].tan) return items[a].tan < items[b].tan;
    return magnitude(items[a].tax) < magnitude(items[b].tax);
  });
  std::vector<std::size_t> run;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    run.push_back(lines[k]);
    // A run ends at the last line or where the next one has another TAN or magnitude. The size
    // test comes first, so that lines[k + 1] is read only when it exists.
    const bool last = k + 1 == lines.size() || items[lines[k + 1]].tan != items[lines[k]].tan ||
                      magnitude(items[lines[k + 1]].tax) != magnitude(items[lines[k]].tax);
    if (!last) continue;
    cancel_run(items, run, groups);
    run.clear();
  }
}

void match_one_to_one(std::vector<Item>& items, std::size_t tans, Paise tolerance, Groups& groups) {
  auto has_tan = [](const Item& item) { return item.tan != NONE; };
  // The same quarter: a pool per (TAN, quarter).
  std::pmr::unsynchronized_pool_resource memory;
  std::vector<Pool> pools;
  // One block of QUARTER_SLOTS pools per TAN: TAN 2 with slot 3 uses pool 2 * QUARTER_SLOTS + 3.
  fresh_pools(pools, tans * QUARTER_SLOTS, memory);
  for (std::size_t i : open_in_rank_order(items, Side::books, has_tan))
    pool_add(pools[items[i].tan * QUARTER_SLOTS + slot(items[i])], entry_of(items, i));
  for (std::size_t i : open_in_rank_order(items, Side::statement, has_tan)) {
    const Item& line = items[i];
    Pool& pool = pools[line.tan * QUARTER_SLOTS + slot(line)];
    // Taking the books line also removes it from the pool, so a later statement line cannot match
    // it again.
    if (const auto taken = pool_take(pool, line.day, line.tax, tolerance)) {
      const std::size_t group = groups.take();
      settle(items[i], LineResult::matched, group);
      settle(items[taken->item], LineResult::matched, group);
    }
  }
  // Other quarters: a pool per TAN. A line still open found nothing in its own quarter, and
  // later lines only took from it, so whatever it finds now lies in another quarter.
  fresh_pools(pools, tans, memory);
  // The open books lines are gathered afresh, which leaves out those matched in the first pass.
  for (std::size_t i : open_in_rank_order(items, Side::books, has_tan))
    pool_add(pools[items[i].tan], entry_of(items, i));
  for (std::size_t i : open_in_rank_order(items, Side::statement, has_tan)) {
    const Item& line = items[i];
    if (const auto taken = pool_take(pools[line.tan], line.day, line.tax, tolerance)) {
      const std::size_t group = groups.take();
      settle(items[i], LineResult::matched_other_quarter, group);
      settle(items[taken->item], LineResult::matched_other_quarter, group);
    }
  }
}

void settle_totals(std::vector<Item>& items, std::size_t tans, Paise tolerance, Groups& groups) {
  // Presence is kept apart from the sums because a side can have lines that add up to 0, such as
  // 300, 200 and -500.
  struct Sums {
    Paise statement = 0, books = 0;
    bool in_statement = false, in_books = false;
    std::size_t group = NONE;
  };
  // All sums must be complete before the second loop settles anything, since each verdict depends
  // on every open line of its TAN and quarter.
  std::vector<Sums> sums(tans * QUARTER_SLOTS);
  for (const Item& item : items) {
    if (!item.open || item.tan == NONE) continue;
    Sums& s = sums[item.tan * QUARTER_SLOTS + slot(item)];
    (item.side == Side::statement ? s.statement : s.books) += item.tax;
    (item.side == Side::statement ? s.in_statement : s.in_books) = true;
  }
  for (Item& item : items) {
    if (!item.open || item.tan == NONE) continue;
    Sums& s = sums[item.tan * QUARTER_SLOTS + slot(item)];
    if (!s.in_books) {
      settle(item, LineResult::only_in_statement);
    } else if (!s.in_statement) {
      settle(item, LineResult::only_in_books);
    } else if (magnitude(s.statement - s.books) <= tolerance) {
      // The number is drawn at the first line of an agreeing pair of sums and shared by the rest.
      // With 60000 + 40000 against 99950 and a tolerance of 100, the difference is 50 and all
      // three lines join one group.
      if (s.group == NONE) s.group = groups.take();
      settle(item, LineResult::matched_in_total, s.group);
    } else {
      settle(item, LineResult::differs);
    }
  }
}

}  // namespace form26as
