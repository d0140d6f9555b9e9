/*
 * Formats rupee amounts along two paths that share the digit grouping. Doubles and whole numbers
 * are rounded to two decimals by to_chars; paise stay in integer arithmetic throughout. The sign
 * is set aside first, so the grouping sees digits only.
 */
#include "conversion/inr.h"

#include <charconv>
#include <cmath>

namespace form26as {
std::string group_indian(std::string_view digits) {
  if (digits.size() <= 3) return std::string(digits);
  std::string_view head = digits.substr(0, digits.size() - 3);
  std::string out;
  // The first group takes one digit when the head is odd, so pairs fill the rest: 1234567 has head
  // 1234, giving 12, 34, then 567.
  std::size_t first = head.size() % 2 == 0 ? 2 : 1;
  out.append(head.substr(0, first));
  for (std::size_t i = first; i < head.size(); i += 2) {
    out.push_back(',');
    out.append(head.substr(i, 2));
  }
  out.push_back(',');
  out.append(digits.substr(digits.size() - 3));
  return out;
}

namespace {

std::string amount(double value) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-∞" : "∞");
  const bool negative = value < 0;
  // The largest double has 309 digits before the point, so with two decimals it fits.
  char buf[400];
  // Fixed notation rounded from the exact binary value, exact ties to even.
  auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 2);
  std::string_view text(buf, ec == std::errc() ? static_cast<std::size_t>(end - buf) : 0);
  std::size_t point = text.find('.');
  std::string out = negative ? "-" : "";
  out += "\u20B9 ";
  out += group_indian(text.substr(0, point));
  out += text.substr(point);
  return out;
}

}  // namespace

std::string inr(const Value& value) {
  if (const auto* d = std::get_if<double>(&value)) return amount(*d);
  if (const auto* n = std::get_if<std::int64_t>(&value)) return amount(static_cast<double>(*n));
  if (const auto* text = std::get_if<std::string>(&value)) return text->empty() ? "-" : *text;
  return "-";
}

std::string inr_paise(std::int64_t paise) {
  // Written from the magnitude as unsigned, so the most negative amount has one too.
  const bool negative = paise < 0;
  // Negating the most negative int64 would overflow; unsigned subtraction wraps to the right
  // magnitude. For -150005 that is 150005: 1,500 rupees and fraction 5, padded to .05.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
  const std::uint64_t fraction = magnitude % 100;
  return std::string(negative ? "-" : "") + "\u20B9 " +
         group_indian(std::to_string(magnitude / 100)) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction);
}

}  // namespace form26as
