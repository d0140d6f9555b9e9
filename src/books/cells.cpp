// The readers of single cells: amounts, dates, TANs and PANs, as ledgers write them.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "books/cell_values.h"
#include "text/text.h"

namespace form26as {
namespace {

// Turns the text or number of a single cell into paise, a date or an upper-cased ten-character
// code, and gives nullopt or an empty string when the cell does not read as one. The text readers
// trim, peel off the outer marks (brackets, Dr or Cr, sign, currency, time of day) and pass the
// bare rest to strict digit helpers. Serial days become a count of days from 1 January 1970 and
// then a calendar date. Nothing here keeps state between calls, and letters are compared as plain
// ASCII whatever the locale.
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_alpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Folds only A to Z, so other bytes, such as those of the rupee sign, must match exactly.
bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool istarts(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// Removes a prefix (case-insensitive) and the whitespace after it.
bool take_prefix(std::string_view& text, std::string_view prefix) {
  // On a mismatch text stays as it was, which lets parse_amount try one prefix after another.
  if (!istarts(text, prefix)) return false;
  text = trim(text.substr(prefix.size()));
  return true;
}

// The paise of "1,23,456.78": digits with optional grouping commas (groups of two or three,
// the last of three, as Indian and Western grouping both write) and up to two decimals (more
// only when they are zeros: a third significant decimal is not a sum in paise).
std::optional<Paise> unsigned_paise(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // One side of the dot may be empty: ".5" and "5." both read, "." alone does not.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  Paise rupees = 0;
  std::size_t group = 0, groups = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const char c = whole[i];
    if (c == ',') {
      // The first group has one to three digits and later ones two or three: "1,23,456" passes
      // with groups of 1, 2 and 3, while ",500" and "1,2,345" are refused.
      if (group == 0 || (groups > 0 && group < 2) || group > 3) return std::nullopt;
      ++groups;
      group = 0;
      continue;
    }
    if (!is_digit(c)) return std::nullopt;
    // Tested before the next digit is added, so a long run of digits is refused before the
    // multiplication can overflow.
    if (rupees > 10'000'000'000'000) return std::nullopt;  // 10^13 rupees: not a ledger's sum
    rupees = rupees * 10 + (c - '0');
    ++group;
  }
  if (groups > 0 && group != 3) return std::nullopt;  // "500,00" is a decimal comma
  if (!whole.empty() && group == 0) return std::nullopt;
  Paise paise = 0;
  for (std::size_t i = 0; i < fraction.size(); ++i) {
    if (!is_digit(fraction[i])) return std::nullopt;
    if (i >= 2) {
      if (fraction[i] != '0') return std::nullopt;
      continue;
    }
    // The first decimal counts tens of paise, so "0.5" gives 50 and "0.05" gives 5.
    paise += (fraction[i] - '0') * (i == 0 ? 10 : 1);
  }
  return rupees * 100 + paise;
}

constexpr std::array<std::string_view, 12> MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 12> MONTH_NAMES = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

// Gives 1 to 12, or 0 for a word that is no month, which parse_date takes as a failure.
int month_of(std::string_view word) {
  for (std::size_t m = 0; m < MONTHS.size(); ++m) {
    if (iequals(word, MONTHS[m]) || iequals(word, MONTH_NAMES[m])) return static_cast<int>(m) + 1;
  }
  if (iequals(word, "sept")) return 9;
  return 0;
}

// Takes digits only, no sign or blank, and the length must lie in min to max. Callers pass a max
// of at most 4, so value cannot overflow.
std::optional<int> number_of(std::string_view digits, std::size_t min, std::size_t max) {
  if (digits.size() < min || digits.size() > max) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Drops a time of day after a date: " 10:30", " 10:30:00", "T10:30:00".
std::string_view without_time(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return text;
  const std::size_t cut = text.find_last_of(" T", colon);
  if (cut == std::string_view::npos || cut == 0) return text;
  // Anything but a plain clock time leaves the text whole, so "01-02-2024 10:30 PM" keeps its tail
  // and parse_date then refuses it.
  for (const char c : text.substr(cut + 1)) {
    if (!is_digit(c) && c != ':' && c != '.') return text;
  }
  return trim(text.substr(0, cut));
}

// Days from 1 January 1970 in the Gregorian calendar. Years are counted from 1 March, which puts
// the leap day last, and grouped in eras of 400 years or 146097 days. For 1 January 1970, y
// becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and the sum less 719468 is 0.
std::int64_t days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = static_cast<int>(y - era * 400);
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil. In mp March is 0 and February 11, so January and February belong
// to the next calendar year and add 1 at the end.
Date civil_from_days(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp + (mp < 10 ? 3 : -9);
  return Date{static_cast<int>(yoe + era * 400) + (m <= 2), m, d};
}

}  // namespace

bool is_valid_date(int year, int month, int day) {
  // The month is checked here because it indexes DAYS below.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static constexpr std::array<int, 12> DAYS = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= DAYS[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Brackets, "Cr" and a minus each count as one negative mark, and more than one is refused:
// "(1,234.50)" gives -123450, "500 Cr" gives -50000, "-500 Cr" gives nullopt. The marks come off
// from the outside in, so the order of the steps matters.
std::optional<Paise> parse_amount(std::string_view text) {
  text = trim(text);
  int negatives = 0;
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    ++negatives;
    text = trim(text.substr(1, text.size() - 2));
  }
  // "500.00 Dr" / "500.00 Cr", with or without the space, with or without a dot.
  std::string_view tail = text;
  // Works on a copy, so text changes only when a Dr or Cr is really found.
  if (!tail.empty() && tail.back() == '.') tail.remove_suffix(1);
  if (tail.size() >= 2) {
    const std::string_view mark = tail.substr(tail.size() - 2);
    if (iequals(mark, "dr") || iequals(mark, "cr")) {
      const std::string_view before = tail.substr(0, tail.size() - 2);
      if (!before.empty() && (is_digit(before.back()) || is_whitespace(before.back()))) {
        if (iequals(mark, "cr")) ++negatives;
        text = trim(before);
      }
    }
  }
  bool sign_seen = false;
  auto take_sign = [&] {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
      // A sign may stand before or after the currency, but not both: a second one stays in text
      // and makes unsigned_paise refuse it.
      if (sign_seen) return;
      sign_seen = true;
      if (text.front() == '-') ++negatives;
      text = trim(text.substr(1));
    }
  };
  take_sign();
  // "Rs." must be tried before "Rs"; otherwise "Rs.500" would leave ".500", which reads as 50
  // paise.
  take_prefix(text, "\u20B9") || take_prefix(text, "Rs.") || take_prefix(text, "INR") ||
      take_prefix(text, "Rs");
  take_sign();
  if (negatives > 1 || text.empty()) return std::nullopt;
  const std::optional<Paise> paise = unsigned_paise(text);
  if (!paise) return std::nullopt;
  return negatives ? -*paise : *paise;
}

std::optional<Date> parse_date(std::string_view text) {
  text = without_time(trim(text));
  std::size_t first = 0;
  while (first < text.size() && (is_digit(text[first]) || is_alpha(text[first]))) ++first;
  if (first == 0 || first >= text.size()) return std::nullopt;
  const char sep = text[first];
  if (sep != '-' && sep != '/' && sep != '.' && sep != ' ') return std::nullopt;
  // The same separator must come twice, so "05-04/2024" is refused.
  const std::size_t second = text.find(sep, first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const std::string_view a = text.substr(0, first);
  const std::string_view b = text.substr(first + 1, second - first - 1);
  const std::string_view c = text.substr(second + 1);
  int year = 0, month = 0, day = 0;
  if (const auto y = number_of(a, 4, 4)) {  // yyyy-mm-dd
    const auto m = number_of(b, 1, 2), d = number_of(c, 1, 2);
    if (!m || !d) return std::nullopt;
    year = *y, month = *m, day = *d;
  } else {  // day first, always
    const auto d = number_of(a, 1, 2);
    const auto m = number_of(b, 1, 2);
    // A month name is looked up only when the middle part is not a number.
    const int named = m ? 0 : month_of(b);
    auto full = number_of(c, 4, 4);
    if (!full) {
      // Two-digit years fall in 2000 to 2099: "05-Apr-24" is 5 April 2024.
      full = number_of(c, 2, 2);
      if (full) *full += 2000;
    }
    if (!d || (!m && !named) || !full) return std::nullopt;
    year = *full, month = m ? *m : named, day = *d;
  }
  if (year < 1900 || !is_valid_date(year, month, day)) return std::nullopt;
  return Date{year, month, day};
}

// Four letters, five digits, one letter, in either case. The fifth character is a digit here and a
// letter in is_pan, so no text passes both.
bool is_tan(std::string_view t) {
  if (t.size() != 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool want_digit = i >= 4 && i < 9;
    if (want_digit ? !is_digit(t[i]) : !is_alpha(t[i])) return false;
  }
  return true;
}

bool is_pan(std::string_view t) {
  if (t.size() != 10) return false;
  for (std::size_t i = 0; i < 10; ++i) {
    const bool want_digit = i >= 5 && i < 9;
    if (want_digit ? !is_digit(t[i]) : !is_alpha(t[i])) return false;
  }
  return true;
}

std::string tan_or_pan(std::string_view text) {
  text = trim(text);
  if (!is_tan(text) && !is_pan(text)) return {};
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::optional<Date> excel_serial_date(double serial, bool system_1904) {
  // The range is checked before the cast, since converting a NaN or a far too large double to an
  // integer is undefined. The bound lies a little past the year 9999, and the year test at the end
  // draws the exact line.
  if (!std::isfinite(serial) || serial < 0 || serial > 3'000'000) return std::nullopt;
  const auto day = static_cast<std::int64_t>(std::floor(serial));
  std::int64_t since_epoch = 0;
  if (system_1904) {
    since_epoch = days_from_civil(1904, 1, 1) + day;
  } else {
    if (day < 1 || day == 60) return std::nullopt;  // 60: Excel's 29 February 1900
    // Two bases make up for the day that never was: 59 counted from 31 December 1899 is 28
    // February 1900, and 61 counted from 30 December is 1 March.
    since_epoch = days_from_civil(1899, 12, day < 60 ? 31 : 30) + day;
  }
  const Date date = civil_from_days(since_epoch);
  if (date.year > 9999) return std::nullopt;
  return date;
}

// Works on the decimal digits because 0.285 * 100 in binary falls just below 28.5 and would round
// down. The sign is put back last, so -0.285 gives -29.
std::optional<Paise> number_paise(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e13) return std::nullopt;
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
  const std::string_view digits(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const std::size_t dot = digits.find('.');
  Paise paise = 0;
  for (const char c : digits.substr(0, dot)) paise = paise * 10 + (c - '0');
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : digits.substr(dot + 1);
  for (std::size_t i = 0; i < 2; ++i) {
    // Missing decimals count as zero, so 0.5 gives 50 paise.
    paise = paise * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  // Only the third decimal decides: 0.2849 stays at 28.
  if (fraction.size() > 2 && fraction[2] >= '5') ++paise;
  return value < 0 ? -paise : paise;
}

// The text has just enough digits to read back as the same double.
std::string number_text(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace form26as
