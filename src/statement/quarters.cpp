/*
 * Reads statement dates and year ranges, and places dates in the quarters of a financial year. The
 * helpers take the text by reference and move it past what they matched, so each reader is a chain
 * of steps that must end with the text used up. quarter_of passes the day it read to
 * quarter_of_month, which needs the starting year that financial_year_start finds.
 */
#include "statement/quarters.h"

#include <cctype>
#include <string>

#include "statement/details.h"
#include "text/text.h"

namespace form26as {
namespace {

constexpr std::array<std::string_view, 12> MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};

// The ASCII digits at the start of text, moved past; nullopt when there are none or too many.
std::optional<int> digits(std::string_view& text, std::size_t most) {
  std::size_t n = 0;
  int value = 0;
  // Reads up to one digit beyond the limit so that an overlong number is noticed: "123" with a
  // limit of 2 stops at n = 3 and fails, leaving text unmoved. The callers' limits of at most 4
  // keep value well within int.
  while (n < text.size() && n < most + 1 && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + (text[n++] - '0');
  if (n == 0 || n > most) return std::nullopt;
  text.remove_prefix(n);
  return value;
}

bool skip(std::string_view& text, char ch) {
  if (text.empty() || text.front() != ch) return false;
  text.remove_prefix(1);
  return true;
}

// The month 1..12 of a three-letter English name at the start of text, in any case, moved past.
std::optional<int> month_name(std::string_view& text) {
  if (text.size() < 3) return std::nullopt;
  std::string lower;
  for (char ch : text.substr(0, 3))
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
  for (std::size_t m = 0; m < MONTHS.size(); ++m) {
    if (lower == MONTHS[m]) {
      text.remove_prefix(3);
      return static_cast<int>(m) + 1;
    }
  }
  return std::nullopt;
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in(int month, int year) {
  constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

}  // namespace

std::optional<CalendarDay> read_statement_date(std::string_view text) {
  text = trim(text);
  const auto day = digits(text, 2);
  if (!day || text.empty()) return std::nullopt;
  const char sep = text.front();
  if (sep != '-' && sep != '/') return std::nullopt;
  text.remove_prefix(1);
  // Names are tried only after a hyphen, so "11/Mar/2025" is refused. A failed month_name leaves
  // text unmoved, which lets digits try the same place.
  std::optional<int> month = sep == '-' ? month_name(text) : std::nullopt;
  if (!month) month = digits(text, 2);
  // Both separators must be the same: "11-03/2025" gives nothing.
  if (!month || !skip(text, sep)) return std::nullopt;
  const auto year = digits(text, 4);
  if (!year || !text.empty() || *year < 1000) return std::nullopt;
  // The month's range is checked before days_in, which uses it as an array index.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in(*month, *year)) return std::nullopt;
  return CalendarDay{*year, *month, *day};
}

std::optional<int> financial_year_start(std::string_view text) {
  text = trim(text);
  const auto first = digits(text, 4);
  if (!first || *first < 1000 || !skip(text, '-')) return std::nullopt;
  // Taken before digits consumes the text, to tell a two-digit second year from a four-digit one.
  const std::size_t width = text.size();
  const auto second = digits(text, 4);
  if (!second || !text.empty()) return std::nullopt;
  // The remainder handles the turn of a century: "1999-00" compares 0 with 2000 % 100 and gives
  // 1999.
  if (width == 2 && *second == (*first + 1) % 100) return first;
  if (width == 4 && *second == *first + 1) return first;
  return std::nullopt;
}

std::optional<int> financial_year_start(const Meta& meta) {
  auto year = [&meta](std::string_view key) -> std::optional<int> {
    auto it = meta.find(std::string(key));
    // A missing detail and one stored without a value are treated alike.
    return it == meta.end() || !it->second ? std::nullopt : financial_year_start(*it->second);
  };
  if (const auto fy = year(FY_KEY)) return fy;
  // The assessment year follows the financial year it assesses.
  if (const auto ay = year(AY_KEY)) return *ay - 1;
  return std::nullopt;
}

Quarter quarter_of(std::string_view date, std::optional<int> fy_start) {
  const std::optional<CalendarDay> d = read_statement_date(date);
  return d ? quarter_of_month(d->year, d->month, fy_start) : Quarter::outside;
}

Quarter quarter_of_month(int year, int month, std::optional<int> fy_start) {
  if (!fy_start || month < 1 || month > 12) return Quarter::outside;
  // Months counted from April of the financial year's first calendar year (in 64 bits: a year
  // from hostile input must not overflow).
  const long long months =
      (static_cast<long long>(year) - *fy_start) * 12 + (static_cast<long long>(month) - 4);
  // For a year starting in 2024, February 2025 counts as 12 - 2 = 10 and lands in q4 (10 / 3 = 3),
  // while March 2024 counts as -1 and is outside.
  if (months < 0 || months >= 12) return Quarter::outside;
  // Relies on q1 to q4 being the enum's values 0 to 3.
  return static_cast<Quarter>(months / 3);
}

}  // namespace form26as
