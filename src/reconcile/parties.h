// Who the deductor of a books line is: its own TAN (or PAN); else its party through the user's
// map; else its party by name among the statement's deductors. Nothing here throws but
// std::bad_alloc.
#pragma once

#include <string>
#include <vector>

#include "reconcile/reconcile.h"

namespace form26as {

// The deductor found for a books line.
struct Identity {
  std::string tan;  // "" when none was found
  FoundBy found_by = FoundBy::none;
  bool ambiguous = false;               // several TANs fit (none is taken)
  std::vector<std::string> candidates;  // those TANs, sorted
};

// One identity per books line, in the books' order. Names are compared normalised
// (normalise_name); a blank name fits nothing. The map's entries without a TAN are ignored; a
// name the map gives several TANs is ambiguous between them, however the statement names them.
// By name, only the statement lines with a TAN count.
std::vector<Identity> identify(const std::vector<StatementLine>& statement, const Books& books,
                               const std::vector<MapEntry>& map);

}  // namespace form26as
