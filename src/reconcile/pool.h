// The free lines of one side within a (TAN, quarter) or a TAN, kept so that a line of the other
// side finds its partner by the matching's rule in logarithmic time: the nearest date, then the
// smallest difference of tax, then the earliest place. Nothing here throws but std::bad_alloc.
//
//   Pool pool;
//   pool_add(pool, {day, tax, rank, item});
//   if (std::optional<PoolEntry> e = pool_take(pool, day, tax, tolerance)) pair(item, e->item);
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <optional>
#include <set>
#include <tuple>

#include "books/books.h"

namespace form26as {

struct PoolEntry {
  std::int64_t day = 0;
  Paise tax = 0;
  std::size_t rank = 0;  // unique within a pool: the earliest place wins a tie
  std::size_t item = 0;  // whose line it is
};

// Entries by day, each day's by tax and rank; and every entry by tax (then rank, day, item).
// Their nodes come from memory (by default the heap): pools made and emptied by the thousand
// share a std::pmr::unsynchronized_pool_resource, which must outlive them.
struct Pool {
  explicit Pool(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
      : days(memory), taxes(memory) {}
  std::pmr::map<std::int64_t, std::pmr::set<std::tuple<Paise, std::size_t, std::size_t>>> days;
  std::pmr::set<std::tuple<Paise, std::size_t, std::int64_t, std::size_t>> taxes;
};

// How many entries within tolerance a search reads one by one before it walks the days instead.
inline constexpr std::size_t POOL_SCAN = 48;

void pool_add(Pool& pool, const PoolEntry& entry);

// Removes an entry that was added (nothing when it is not there).
void pool_erase(Pool& pool, const PoolEntry& entry);

// Takes out and gives the entry whose tax is within tolerance of tax (|difference| <= tolerance)
// with the nearest day, then the smallest difference, then the lowest rank; nullopt when no entry
// is within tolerance. When at most scan entries lie within tolerance, they are read one by one;
// else the days are walked outward from day (the same choice either way). O(log n) plus the
// lesser of the entries within tolerance and the days passed over that hold none of them.
std::optional<PoolEntry> pool_take(Pool& pool, std::int64_t day, Paise tax, Paise tolerance,
                                   std::size_t scan = POOL_SCAN);

}  // namespace form26as
