/*
 * Stores entries in two ordered indexes, by day and by tax, and picks the best partner from
 * whichever is cheaper to read. A search first reads the entries within tolerance through the tax
 * index; once it has seen more than scan of them, it drops that attempt and walks the days outward
 * instead. Both ways rank by day distance, then tax difference, then rank. Adding and erasing must
 * keep the two indexes holding the same entries.
 */
#include "reconcile/pool.h"

#include <limits>

namespace form26as {
namespace {

using Day = std::pmr::set<std::tuple<Paise, std::size_t, std::size_t>>;

// The iterator points into a day's set, so it may be read only until that entry is erased.
struct Candidate {
  Paise difference = 0;
  std::size_t rank = 0;
  std::int64_t day = 0;
  Day::const_iterator at;
};

// The entry of one day nearest in tax within tolerance (lowest rank among equals), if any.
std::optional<Candidate> best_of_day(std::int64_t day, const Day& entries, Paise tax,
                                     Paise tolerance) {
  std::optional<Candidate> best;
  auto consider = [&](Day::const_iterator it) {
    const Paise difference =
        std::get<0>(*it) > tax ? std::get<0>(*it) - tax : tax - std::get<0>(*it);
    if (difference > tolerance) return;
    // The entries above and below can be equally far: for tax 500, entries of 480 with rank 7 and
    // 520 with rank 3 both differ by 20, and rank 3 wins.
    if (!best || difference < best->difference ||
        (difference == best->difference && std::get<1>(*it) < best->rank))
      best = Candidate{difference, std::get<1>(*it), day, it};
  };
  // At or above: the first of the lowest such tax, so its lowest rank.
  const auto above = entries.lower_bound({tax, 0, 0});
  if (above != entries.end()) consider(above);
  // Below: the highest such tax, then its lowest rank.
  if (above != entries.begin()) {
    // The entry just before may have the highest rank of its tax, so a second lookup goes to the
    // first one: among (480, rank 2) and (480, rank 5) it lands on rank 2.
    const Paise below = std::get<0>(*std::prev(above));
    consider(entries.lower_bound({below, 0, 0}));
  }
  return best;
}

bool better(const Candidate& a, const Candidate& b) {
  if (a.difference != b.difference) return a.difference < b.difference;
  return a.rank < b.rank;
}

Paise distance(std::int64_t a, std::int64_t b) {
  return a > b ? a - b : b - a;
}

void take(Pool& pool, const PoolEntry& e, std::optional<PoolEntry>& out) {
  pool_erase(pool, e);
  out = e;
}

}  // namespace

void pool_add(Pool& pool, const PoolEntry& e) {
  pool.days[e.day].emplace(e.tax, e.rank, e.item);
  pool.taxes.emplace(e.tax, e.rank, e.day, e.item);
}

void pool_erase(Pool& pool, const PoolEntry& e) {
  auto day = pool.days.find(e.day);
  // An entry missing from its day leaves both indexes untouched.
  if (day == pool.days.end() || day->second.erase({e.tax, e.rank, e.item}) == 0) return;
  // Emptied days are dropped so that the walk in pool_take does not step through them.
  if (day->second.empty()) pool.days.erase(day);
  pool.taxes.erase({e.tax, e.rank, e.day, e.item});
}

std::optional<PoolEntry> pool_take(Pool& pool, std::int64_t day, Paise tax, Paise tolerance,
                                   std::size_t scan) {
  // Few entries within tolerance (none included): read them all, by the same rule.
  std::optional<PoolEntry> found, taken;
  std::size_t seen = 0;
  for (auto it = pool.taxes.lower_bound({tax - tolerance, 0, 0, 0});
       it != pool.taxes.end() && std::get<0>(*it) <= tax + tolerance; ++it) {
    // With scan 0, a single entry within tolerance is enough to switch to the walk over the days.
    if (++seen > scan) break;
    const PoolEntry e{std::get<2>(*it), std::get<0>(*it), std::get<1>(*it), std::get<3>(*it)};
    if (!found) {
      found = e;
      continue;
    }
    // The day distance outweighs the tax: for day 10 and tax 500, an entry of day 9 with 495 gives
    // (1, 5) and beats one of day 12 with 500, which gives (2, 0).
    const auto key = [&](const PoolEntry& x) {
      return std::tuple(distance(x.day, day), distance(x.tax, tax), x.rank);
    };
    if (key(e) < key(*found)) found = e;
  }
  if (seen <= scan) {
    if (found) take(pool, *found, taken);
    return taken;
  }

  // Stands for a direction with no days left. The loop condition ensures that at least one
  // direction still has a day.
  constexpr std::int64_t FAR = std::numeric_limits<std::int64_t>::max();
  auto after = pool.days.lower_bound(day);  // the days at or after day, walking up
  auto before = after;                      // the days before day, walking down
  while (after != pool.days.end() || before != pool.days.begin()) {
    const std::int64_t up = after != pool.days.end() ? after->first - day : FAR;
    const std::int64_t down = before != pool.days.begin() ? day - std::prev(before)->first : FAR;
    const std::int64_t nearest = up < down ? up : down;
    std::optional<Candidate> best;
    if (up == nearest) best = best_of_day(after->first, after->second, tax, tolerance);
    // Two days can be equally near, such as 8 and 12 around 10. Both are then searched, and the
    // better candidate is chosen by difference and rank.
    if (down == nearest) {
      const auto d = std::prev(before);
      const std::optional<Candidate> other = best_of_day(d->first, d->second, tax, tolerance);
      if (other && (!best || better(*other, *best))) best = other;
    }
    if (best) {
      // The entry's values are copied out of the set before take erases it. Stopping here is right
      // because any day further out loses on distance.
      take(pool, {best->day, std::get<0>(*best->at), best->rank, std::get<2>(*best->at)}, taken);
      return taken;
    }
    if (up == nearest) ++after;
    if (down == nearest) --before;
  }
  return std::nullopt;
}

}  // namespace form26as
