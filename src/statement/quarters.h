// The quarters of a financial year (April to March) and the quarter a statement's date falls in.
// Pure functions without state, safe on any thread; nothing here throws but std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "statement/types.h"

namespace form26as {

// Where a date falls: a quarter of the financial year, or outside it (another year, or a date
// that cannot be read).
enum class Quarter : unsigned char { q1, q2, q3, q4, outside };

inline constexpr std::size_t QUARTER_SLOTS = 5;  // q1 … q4 and outside

// The column headers of the quarter slots, in Quarter order.
inline constexpr std::array<std::string_view, QUARTER_SLOTS> QUARTER_HEADERS = {
    "Q1 Apr-Jun", "Q2 Jul-Sep", "Q3 Oct-Dec", "Q4 Jan-Mar", "Outside FY"};

// The calendar year a financial year starts in: "2024-25" and "2024-2025" give 2024 (the second
// year must follow the first). nullopt for any other text.
std::optional<int> financial_year_start(std::string_view text);

// The same for the statement's "Financial Year" detail or, when that is missing or unreadable, the
// year before its "Assessment Year"; nullopt when neither can be read.
std::optional<int> financial_year_start(const Meta& meta);

// The quarter of the financial year starting in April of fy_start in which a date falls. Dates
// read as the portal prints them, "11-Mar-2025" (month names in any case, a one-digit day), or as
// "11/03/2025" or "11-03-2025"; a date that does not exist, any other text, or no financial year
// gives Quarter::outside.
Quarter quarter_of(std::string_view date, std::optional<int> fy_start);

// The quarter of the financial year starting in April of fy_start in which a month (1 to 12) of a
// year falls; Quarter::outside for a month of another year, or without a financial year.
Quarter quarter_of_month(int year, int month, std::optional<int> fy_start);

// A day of the calendar as a statement prints it.
struct CalendarDay {
  int year = 0, month = 0, day = 0;
};

// A statement's date read exactly as quarter_of reads it ("11-Mar-2025", "11/03/2025",
// "11-03-2025", surrounding white space ignored); nullopt for a date that does not exist and for
// any other text.
std::optional<CalendarDay> read_statement_date(std::string_view text);

}  // namespace form26as
