// The Reconciliation sheet's rows.
#include <map>
#include <unordered_map>

#include "reconcile/outcome.h"

namespace form26as {
namespace {

// What a row gathers from its lines, beside the row itself.
struct Gathered {
  std::size_t statement_lines = 0, books_lines = 0;
  // The lowest rank that has supplied a name so far; NONE until one has.
  std::size_t deductor_rank = NONE, party_rank = NONE;  // whose name the row shows
  bool all_matched = true;  // every line Matched, Matched in total or Reversed
};

bool counts_as_matched(LineResult r) {
  return r == LineResult::matched || r == LineResult::matched_in_total || r == LineResult::reversed;
}

// The weaker of two ways of finding a deductor: by name, then by map, then by TAN.
FoundBy weaker(FoundBy a, FoundBy b) {
  if (a == FoundBy::none) return b;
  if (b == FoundBy::none) return a;
  // Compares the enumerators' values, so FoundBy must stay declared from the strongest way to the
  // weakest.
  return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

void add_line(DeductorRow& row, Gathered& g, const Settled& s, const Item& item) {
  if (item.side == Side::statement) {
    const StatementLine& line = s.statement.lines[item.index];
    row.statement += item.tax;
    // Each quarter holds statement minus books: 500 in the first quarter of the statement and in
    // the second of the books leaves +500 and -500, though the row's difference is 0.
    row.quarters[static_cast<std::size_t>(item.quarter)] += item.tax;
    if (line.status != FINAL_STATUS) row.not_final += item.tax;
    ++g.statement_lines;
    if (item.rank < g.deductor_rank) {
      g.deductor_rank = item.rank;
      row.deductor = line.name;
    }
  } else {
    const BooksLine& line = s.books.lines[item.index];
    row.books += item.tax;
    row.quarters[static_cast<std::size_t>(item.quarter)] -= item.tax;
    row.found_by = weaker(row.found_by, s.ids[item.index].found_by);
    ++g.books_lines;
    // A line without a party name must not claim the rank, or it would keep a later, named line
    // from showing.
    if (!line.party.empty() && item.rank < g.party_rank) {
      g.party_rank = item.rank;
      row.party = line.party;
    }
  }
  g.all_matched = g.all_matched && counts_as_matched(item.result);
}

// One-sided rows are settled first, whatever their amounts. The tolerance is inclusive: at 100, a
// difference of 100 still counts as matched and 101 is an excess. Within it, a single line that is
// not matched makes the row matched_other_quarter.
DeductorStatus status_of(const DeductorRow& row, const Gathered& g, Paise tolerance) {
  if (g.books_lines == 0) return DeductorStatus::only_in_statement;
  if (g.statement_lines == 0) return DeductorStatus::only_in_books;
  if (row.difference < -tolerance) return DeductorStatus::short_in_statement;
  if (row.difference > tolerance) return DeductorStatus::excess_in_statement;
  return g.all_matched ? DeductorStatus::matched : DeductorStatus::matched_other_quarter;
}

}  // namespace

// Rows come in two blocks: one per TAN, in the order of s.tans, then one per normalised party
// name. row_of gives each item's row and stays NONE for unreadable items.
std::vector<DeductorRow> deductor_rows(const Settled& s, std::vector<std::size_t>& row_of) {
  const std::size_t tans = s.tans.size();
  row_of.assign(s.items.size(), NONE);

  // The parties without deductor, one per normalised name, in the order of that name.
  std::unordered_map<std::string, std::string> names;  // raw party -> normalised
  std::map<std::string, std::size_t> parties;          // normalised -> its row, once numbered
  for (const Item& item : s.items) {
    // An item without a TAN is looked up in the books lines by its index, so it has to come from
    // the books.
    if (item.tan != NONE || item.result == LineResult::unreadable) continue;
    const std::string& party = s.books.lines[item.index].party;
    auto [it, added] = names.try_emplace(party);
    if (added) it->second = normalise_name(party);
    // Leaves an existing entry alone, so spellings that normalise alike share one row.
    parties.emplace(it->second, NONE);
  }
  std::size_t next = tans;
  // Numbering waits until every name is in the map: with 3 TANs, two parties get rows 3 and 4 in
  // name order.
  for (auto& [name, row] : parties) row = next++;

  std::vector<DeductorRow> rows(next);
  std::vector<Gathered> gathered(next);
  for (std::size_t t = 0; t < tans; ++t) rows[t].tan = s.tans[t];
  for (std::size_t i = 0; i < s.items.size(); ++i) {
    const Item& item = s.items[i];
    if (item.result == LineResult::unreadable) continue;
    std::size_t r = item.tan;
    if (r == NONE) {
      // Both lookups succeed because the first pass skipped the same items as this one.
      r = parties.at(names.at(s.books.lines[item.index].party));
      DeductorRow& row = rows[r];
      const Identity& id = s.ids[item.index];
      row.status = id.ambiguous ? DeductorStatus::ambiguous_party : DeductorStatus::party_not_found;
      if (row.candidates.empty()) row.candidates = id.candidates;
    }
    row_of[i] = r;
    add_line(rows[r], gathered[r], s, item);
  }
  for (std::size_t r = 0; r < next; ++r) {
    DeductorRow& row = rows[r];
    row.difference = row.statement - row.books;
    // Party rows keep the status set above; status_of would call them only_in_books, as they have
    // no statement lines.
    if (r < tans)
      row.status = status_of(row, gathered[r], s.tolerance);
    else
      row.found_by = FoundBy::none;
  }
  return rows;
}

}  // namespace form26as
