// The words the sheets, the reports and the JSON show for results, statuses and how a deductor
// was found.
#include <array>

#include "reconcile/reconcile.h"

namespace form26as {
namespace {

constexpr std::array<std::string_view, LINE_RESULTS> RESULTS = {
    "Matched",   "Matched, other quarter", "Matched in total",
    "Differs",   "Only in statement",      "Only in books",
    "Reversed",  "Ambiguous party",        "Party not found",
    "Unreadable"};

constexpr std::array<std::string_view, 4> FOUND_BY = {"TAN", "map", "name", "-"};

constexpr std::array<std::string_view, 8> STATUSES = {
    "Ambiguous party",    "Party not found",     "Only in statement", "Only in books",
    "Short in statement", "Excess in statement", "Matched",           "Matched, other quarter"};

}  // namespace

std::string_view result_text(LineResult r) {
  return RESULTS.at(static_cast<std::size_t>(r));
}

std::string_view found_by_text(FoundBy f) {
  return FOUND_BY.at(static_cast<std::size_t>(f));
}

std::string_view status_text(DeductorStatus s) {
  return STATUSES.at(static_cast<std::size_t>(s));
}

}  // namespace form26as
