#include "statement/catalogue.h"

namespace form26as {
namespace {

template <std::size_t N>
std::optional<std::string_view> lookup(
    const std::array<std::pair<std::string_view, std::string_view>, N>& table,
    std::string_view key) {
  for (const auto& [k, v] : table) {
    if (k == key) return v;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> part_name(std::string_view numeral) {
  return lookup(PART_NAMES, numeral);
}

std::optional<std::string_view> part_nature(std::string_view numeral) {
  return lookup(PART_NATURE, numeral);
}

bool is_credit_part(std::string_view numeral) { return part_nature(numeral) == CREDIT; }

}  // namespace form26as
