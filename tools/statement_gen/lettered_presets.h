// Ready-made lettered statements (Parts A to H, assessment years up to 2022-23) for tests and the
// make-statement program. Every nested party adds up (part_totals.h).
//
//   Statement lettered_2023()          AY 2022-23, "Annual Tax Statement" title; every part A..H
//                                      holds rows, a reversal -1250.00 in Part A, booking statuses
//                                      U, P, M, O, Z beside F
//   Statement lettered_2016()          AY 2016-17, "Form 26AS" title; Parts A..G (no H), Part E in
//                                      its AIR form, Part A over several pages, the older shorter
//                                      headings of A2 and G, amounts printed without decimals in
//                                      Parts B and C
//   Statement lettered_2021_short()    AY 2021-22, "Form 26AS" title; one deductor in Part A, every
//                                      other part empty; the flat parts C, D, E and H on page 1
//   std::vector<Section> empty_lettered_parts(with_h)   Parts A..G (and H) empty, the back matter
#pragma once

#include <vector>

#include "statement_gen/statement.h"

namespace form26as::gen {

Statement lettered_2023();
Statement lettered_2016();
Statement lettered_2021_short();
std::vector<Section> empty_lettered_parts(bool with_h = true);

}  // namespace form26as::gen
