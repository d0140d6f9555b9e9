// The books a person asks to reconcile a statement with, as the window and the command line pass
// them to convert(), and the tolerance typed in rupees.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "books/books.h"

namespace form26as {

// The books to reconcile a statement with.
struct BooksRequest {
  std::string file;                  // the books file (CSV/TSV, XLSX, XLS), as given
  std::optional<std::string> map;    // a map of party names to TANs (CSV or XLSX); none: nullopt
  std::string columns;               // header texts named by role, "tds=TDS Recd,date=Doc Date"
  std::optional<std::string> sheet;  // the workbook sheet to read; nullopt: the first visible
  Paise tolerance = 100;             // applied to every comparison (parse_tolerance gives it)
};

// A tolerance that is not an amount of rupees a person may choose.
struct BadTolerance : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The largest tolerance taken, in paise: ₹ 1,00,000. A larger one would match almost anything.
inline constexpr Paise MAX_TOLERANCE = 100'000'00;

/**
 * @brief Rupees as a person types a tolerance ("1", "0.5", "2.50", "1,000", "0") in exact paise,
 *        never through a binary fraction.
 * @throws BadTolerance for anything else: a sign, more than two decimals, letters, spaces inside,
 *         nothing at all, or more than MAX_TOLERANCE. The message quotes the text and says what
 *         is accepted.
 */
Paise parse_tolerance(std::string_view rupees);

}  // namespace form26as
