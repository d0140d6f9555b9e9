#include <string>

#include "statement/summary.h"

#include "statement/catalogue.h"
#include "statement/cells.h"

namespace form26as {
namespace {

constexpr std::string_view TOTAL_DEFAULT = "Total Default";
constexpr std::string_view DEFAULT_PAYABLE = "Default payable";
constexpr std::string_view INFO = "Info";

// The "Total Default" of Part X's first record: a number, a text, or absent.
Value default_total(const std::optional<Record>& first) {
  if (!first) return Absent{};
  for (const auto& [key, value] : first->entries) {
    if (key.find(TOTAL_DEFAULT) != std::string::npos) return to_number(value);
  }
  return Absent{};
}

}  // namespace

std::vector<SummaryRow> summarize(const Tally& tally) {
  std::vector<SummaryRow> rows;
  for (const auto& part : tally) {
    if (part.parties == 0 && part.transactions == 0) continue;
    SummaryRow row;
    row.part = part.numeral;
    row.desc = std::string(part_name(part.numeral).value_or(""));
    row.rows = static_cast<std::int64_t>(part.transactions);
    if (part.numeral == "X") {
      row.parties = std::string("-");
      row.total = default_total(part.first_transaction);
      row.nature = std::string(DEFAULT_PAYABLE);
    } else {
      row.parties = static_cast<std::int64_t>(part.parties);
      // The same per-part sum the Index sheet and the credit total use.
      row.total = part.sums.deposited;
      row.nature = std::string(part_nature(part.numeral).value_or(INFO));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace form26as
