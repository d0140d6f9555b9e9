/*
 * Turns a finished tally into display rows, then adds up the defaults from those rows alone. The
 * two steps meet in the nature text: summarize writes it and defaults_payable picks rows by it.
 */
#include "statement/summary.h"

namespace form26as {

std::vector<SummaryRow> summarize(const Tally& tally) {
  std::vector<SummaryRow> rows;
  for (const PartTally& part : tally.parts) {
    if (!has_records(part)) continue;
    // A default-built PartTally has a null part but zero counts too, so the check above skips it
    // before this dereference.
    const PartSpec& entry = *part.part;
    SummaryRow row;
    row.part = std::string(entry.id);
    row.desc = std::string(entry.description);
    if (is_flat(entry)) {
      row.parties = std::string("-");
    } else {
      row.parties = static_cast<std::int64_t>(part.parties);
    }
    row.rows = static_cast<std::int64_t>(part.transactions);
    row.total = part.total;
    row.nature = std::string(nature_or_info(entry));
    rows.push_back(std::move(row));
  }
  return rows;
}

double defaults_payable(const std::vector<SummaryRow>& rows) {
  double sum = 0.0;
  for (const SummaryRow& row : rows) {
    if (row.nature != DEFAULT_PAYABLE) continue;
    if (const auto* real = std::get_if<double>(&row.total)) sum += *real;
    // A variant holds one kind, so at most one test adds: totals 500.0 and "NIL" give 500.
    if (const auto* whole = std::get_if<std::int64_t>(&row.total))
      sum += static_cast<double>(*whole);
  }
  return sum;
}

}  // namespace form26as
