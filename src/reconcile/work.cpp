/*
 * Turns the content of lines into the plain values that matching compares: a day number for a
 * date, a source text for a books row, and a rank for each item. Ranking sorts pointers to the
 * items, one list per side, and writes the positions back, so the items themselves stay where they
 * are. It reads each item's side and index, and a statement item's day, so these must be set
 * before rank_items is called.
 */
#include "reconcile/work.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

namespace form26as {

std::int64_t day_number(const std::optional<Date>& date) {
  if (!date) return UNDATED;
  // Days from civil (proleptic Gregorian), counting years from March so February comes last.
  const std::int64_t y = std::int64_t{date->year} - (date->month <= 2 ? 1 : 0);
  // Division truncates towards zero, so negative years are shifted first to get the floor: -1
  // belongs to era -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t m = date->month;
  // With March as month 0, 1 March gives day 0 and 29 February gives 337 + 28 = 365.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + date->day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days; subtracting 719468 makes 1970-01-01 day 0.
  return era * 146097 + doe - 719468;
}

std::string books_file_name(const std::string& file) {
  // The name is empty for an empty path and for one that ends in a separator.
  std::string name = std::filesystem::path(file).filename().string();
  return name.empty() ? "Books" : name;
}

std::string books_source_in(const std::string& file_name, std::size_t row) {
  std::string source;
  const std::string number = std::to_string(row);
  source.reserve(file_name.size() + 5 + number.size());
  source.append(file_name).append(" row ").append(number);
  return source;
}

std::string books_source(const std::string& file, std::size_t row) {
  return books_source_in(books_file_name(file), row);
}

void rank_items(std::vector<Item>& items, const std::vector<StatementLine>& statement,
                const Books& books) {
  std::vector<Item*> ours, theirs;
  for (Item& item : items) (item.side == Side::statement ? ours : theirs).push_back(&item);

  std::sort(ours.begin(), ours.end(), [&](const Item* a, const Item* b) {
    const StatementLine& x = statement[a->index];
    const StatementLine& y = statement[b->index];
    return std::tie(x.tan, a->day, x.tax, x.part, x.party_sr, x.sr, x.source, x.name, x.section,
                    x.amount, x.status,
                    x.quarter) < std::tie(y.tan, b->day, y.tax, y.part, y.party_sr, y.sr, y.source,
                                          y.name, y.section, y.amount, y.status, y.quarter);
  });
  std::sort(theirs.begin(), theirs.end(), [&](const Item* a, const Item* b) {
    const BooksLine& x = books.lines[a->index];
    const BooksLine& y = books.lines[b->index];
    return std::tie(x.row, x.tan, x.party, x.date, x.section, x.amount, x.tax, x.problem) <
           std::tie(y.row, y.tan, y.party, y.date, y.section, y.amount, y.tax, y.problem);
  });
  // Ranks start at 0 on each side, so they compare only within a side.
  for (std::size_t i = 0; i < ours.size(); ++i) ours[i]->rank = i;
  for (std::size_t i = 0; i < theirs.size(); ++i) theirs[i]->rank = i;
}

}  // namespace form26as
