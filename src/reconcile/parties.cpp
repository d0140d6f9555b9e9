/*
 * Gives each books line a deductor by trying its own TAN, then the user's map, then the names
 * printed in the statement. Two indexes from normalised name to a set of TANs are built first, one
 * from the map and one from the statement, and the books lines are then looked up in them. Results
 * are remembered per raw party text, so a repeated party is normalised and looked up once.
 */
#include "reconcile/parties.h"

#include <set>
#include <unordered_map>

namespace form26as {
namespace {

using NameIndex = std::unordered_map<std::string, std::set<std::string>>;

// Expects a set that is not empty, which holds because a name enters either index together with a
// TAN. The set's order gives the sorted candidates.
Identity from_index(const std::set<std::string>& tans, FoundBy how) {
  Identity id;
  if (tans.size() == 1) {
    id.tan = *tans.begin();
    id.found_by = how;
  } else {
    id.ambiguous = true;
    id.candidates.assign(tans.begin(), tans.end());
  }
  return id;
}

}  // namespace

std::vector<Identity> identify(const std::vector<StatementLine>& statement, const Books& books,
                               const std::vector<MapEntry>& map) {
  NameIndex mapped, printed;
  for (const MapEntry& entry : map) {
    const std::string name = normalise_name(entry.party);
    if (!entry.tan.empty() && !name.empty()) mapped[name].insert(entry.tan);
  }
  // Each distinct (name, TAN) of the statement once: a deductor lists many transactions.
  std::unordered_map<std::string, std::string> seen;  // raw name -> normalised
  for (const StatementLine& line : statement) {
    if (line.tan.empty()) continue;
    auto [it, added] = seen.try_emplace(line.name);
    if (added) it->second = normalise_name(line.name);
    if (!it->second.empty()) printed[it->second].insert(line.tan);
  }

  std::unordered_map<std::string, Identity> by_party;  // raw party -> its identity
  std::vector<Identity> out;
  out.reserve(books.lines.size());
  for (const BooksLine& line : books.lines) {
    if (!line.tan.empty()) {
      out.push_back({line.tan, FoundBy::tan, false, {}});
      continue;
    }
    // The remembered identity starts out with no TAN and stays so when neither index knows the
    // name.
    auto [it, added] = by_party.try_emplace(line.party);
    if (added) {
      const std::string name = normalise_name(line.party);
      if (name.empty()) {
        // Nothing to look up: no deductor.
      } else if (auto m = mapped.find(name); m != mapped.end()) {
        // A name found in the map ends the search, even when the map gives it several TANs.
        it->second = from_index(m->second, FoundBy::map);
      } else if (auto p = printed.find(name); p != printed.end()) {
        it->second = from_index(p->second, FoundBy::name);
      }
    }
    out.push_back(it->second);
  }
  return out;
}

}  // namespace form26as
