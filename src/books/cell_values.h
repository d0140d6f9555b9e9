// Values of single cells beyond the public readers: dates from day counts and Excel serials,
// amounts from binary numbers, and how a number shows as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "books/books.h"

namespace form26as {

// Whether year-month-day is a date that exists (years 1 to 9999).
bool is_valid_date(int year, int month, int day);

// The date of an Excel serial day number, dropping any time of day. Excel's 1900 system counts
// 1 January 1900 as 1 and has a 29 February 1900 (60) that never was; in the 1904 system 0 is
// 1 January 1904. nullopt for 60 in the 1900 system, for values below the first day, for values
// past 9999 and for NaN or infinities.
std::optional<Date> excel_serial_date(double serial, bool system_1904);

// The paise of a number cell, rounded half away from zero at the third decimal of the number as
// Excel shows it (its shortest decimal form, so 0.285 gives 29 paise, not 28). nullopt for NaN,
// infinities and magnitudes of 10^13 rupees or more.
std::optional<Paise> number_paise(double value);

// A number as its shortest decimal text: 194 as "194", 0.5 as "0.5".
std::string number_text(double value);

// The TAN or PAN a cell holds: trims, and keeps only a 10-character TAN or PAN, upper-cased; else
// "".
std::string tan_or_pan(std::string_view text);

}  // namespace form26as
