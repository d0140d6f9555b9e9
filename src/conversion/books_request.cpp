/*
 * Reads the amount in one pass with integers alone, shifting digits in and padding missing
 * decimals at the end: "2.5" gives 25, then 250.
 */
#include "conversion/books_request.h"

namespace form26as {

Paise parse_tolerance(std::string_view text) {
  auto refuse = [&text]() {
    return BadTolerance("the tolerance '" + std::string(text) +
                        "' is not an amount of rupees from 0 to 100000 with at most two "
                        "decimals, such as 1 or 2.50");
  };
  Paise paise = 0;
  bool digits = false, point = false;
  int decimals = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point && ++decimals > 2) throw refuse();
      paise = paise * 10 + (c - '0');
      if (paise > MAX_TOLERANCE * 100) throw refuse();  // stops overflow long before it comes
      digits = true;
    } else if (c == '.' && !point) {
      // A digit on either side is enough: ".5" gives 50 and "5." gives 500.
      point = true;
    } else if (c == ',' && !point && digits) {
      // Digit grouping, Indian or Western: taken as written.
    } else {
      throw refuse();
    }
  }
  if (!digits) throw refuse();
  for (; decimals < 2; ++decimals) paise *= 10;
  // The exact limit can be tested only after padding: "100001" passes the loop as 100001 and is
  // refused here as 10000100.
  if (paise > MAX_TOLERANCE) throw refuse();
  return paise;
}

}  // namespace form26as
