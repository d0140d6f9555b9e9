// Ready-made statements for tests, benchmarks and the make-statement program.
//
//   Statement basic_statement()              Part I (2 deductors, 4 transactions, one wrapped
//   name),
//                                            Part VI running from page 1 onto page 2, Part X
//                                            nested, other parts empty, back matter; 3 pages
//   Statement large_statement(pages)         exactly `pages` pages, Part I filled with deductors
//   made
//                                            while drawing (memory stays flat); Part IV (3 sellers)
//                                            and Part VIII (1 buyer) with their Gross Total rows
//   Statement reconcile_statement()          figures to reconcile by section, quarter and booking
//                                            status: Part I (5 deductors, two of one name, sections
//                                            192/194A/194C/194H/194J, dates in every quarter, on
//                                            quarter ends and before the year, statuses F/U/P/O, a
//                                            reversal) running onto page 2; Part IV (2 buyers
//                                            deducting u/s 194IA); Part VI (206CL, 206CQ); Part
//                                            VIII (1 deductee); Part X as basic; others empty; back
//                                            matter; 4 pages
//   Party part1_party(index, txns)           a made-up Part I deductor with txns transactions
//   std::string amount(value)                163200.00 style: two decimals, no grouping
#pragma once

#include <string>

#include "statement_gen/statement.h"

namespace form26as::gen {

Statement basic_statement();
Statement large_statement(int pages);
Statement reconcile_statement();
Party part1_party(int index, int txns);
std::string amount(double value);

}  // namespace form26as::gen
