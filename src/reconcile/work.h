// The lines of both sides while they are matched: one plain record per line, with the order its
// content gives it, its deductor and its result so far. Shared by the matching steps and the
// outcome; nothing here throws but std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reconcile/reconcile.h"

namespace form26as {

// A day's number (days since 1970-01-01), so dates subtract; an undated line's day lies beyond
// every real one, so it is nearest only to other undated lines.
inline constexpr std::int64_t UNDATED = std::int64_t{1} << 40;
std::int64_t day_number(const std::optional<Date>& date);

// No index: a books line without a deductor has no TAN, a line in no match group no group.
inline constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// A line of either side at work.
struct Item {
  Side side = Side::statement;
  std::size_t index = 0;   // into the statement side's lines or the books' lines
  std::size_t rank = 0;    // its place in its side's content order (see rank_items)
  std::size_t tan = NONE;  // into the sorted TAN list; NONE for a books line without deductor
  Quarter quarter = Quarter::outside;
  std::int64_t day = UNDATED;
  Paise tax = 0;
  bool open = true;  // still to be matched; false once it has its result
  LineResult result = LineResult::unreadable;
  std::size_t group = NONE;  // the lines matched or reversed together share one
};

// Gives each item its rank: statement lines in order of TAN, date, tax and place in the
// statement, then every other field; books lines in order of row, then every other field. Two
// items of equal rank order are identical in content, so the ranks depend on content alone.
void rank_items(std::vector<Item>& items, const std::vector<StatementLine>& statement,
                const Books& books);

// Where a books line stands, for people: "books.xlsx row 14" (the file's name without its
// folders; "Books row 14" without a name).
std::string books_source(const std::string& file, std::size_t row);

// The name books_source gives the file ("books.xlsx", or "Books"), worked out once for many lines.
std::string books_file_name(const std::string& file);

// books_source with the file's name already worked out by books_file_name.
std::string books_source_in(const std::string& file_name, std::size_t row);

// Settles one item: its result, its match group, and no further part in matching.
inline void settle(Item& item, LineResult result, std::size_t group = NONE) {
  item.result = result;
  item.group = group;
  item.open = false;
}

}  // namespace form26as
