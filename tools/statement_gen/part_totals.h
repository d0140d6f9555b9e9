// Makes a part add up the way a reader checks it: serial numbers 1, 2, 3 (parties, each party's
// transactions, flat rows), party totals that are the sums of their transactions' amounts to the
// paisa, and a Gross Total row that sums the parties.
//
//   void add_up(part)                  fills in the serials and sums of Part A..H, or of the
//                                      numbered credit parts and Part VIII
//   long long paise(text)              "-1250.00" -> -125000; "1890000" -> 189000000
//   std::string rupees(paise)          -125000 -> "-1250.00"
#pragma once

#include <string>

#include "statement_gen/statement.h"

namespace form26as::gen {

// Which sums a part has:
//   A, B   party Total Amount / Total Tax / Total Deposited = sums of transaction columns 7, 8, 9
//   A1     the same from transaction columns 6, 7, 8 (no status column)
//   A2     party Total TDS Deposited = sum of the transactions' TDS Deposited; the Gross Total row
//          sums the parties' Total Transaction Amount and Total TDS Deposited
//   F      as A2, with Total Amount Deposited other than TDS as a third sum and gross amount
//   G      each TAN row's Total Default = its six amounts; a year row = the sums of its TAN rows
//   C      Total Tax = Tax + Surcharge + Education Cess + Penalty + Interest + Others
//   D, E, H  serial numbers only
// Numbered parts, as their lettered counterparts: I and VI as A and B; IV and VIII as A2 and F,
// their transactions' amounts one column further right (the Section column).
// Throws ShapeError for any other part or an amount that is not a plain number.
void add_up(PartSection& part);

long long paise(const std::string& amount);
std::string rupees(long long paise);

}  // namespace form26as::gen
