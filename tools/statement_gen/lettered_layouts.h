// How the portal lays out the parts of the older, lettered statements (Parts A to H, assessment
// years up to 2022-23): headings, header rows, column widths and party spans. Constant tables.
//
//   const std::vector<PartLayout>& lettered_layouts()     A, A1, A2, B, C, D, E (SFT), F, G, H
//   const PartLayout* lettered_layout(letter, air_form)   one of them, or null; Part E's AIR form
//                                                         (AY 2016-17 and earlier) when air_form
//   const PartLayout* any_layout(name, air_form)          numbered or lettered, by its name
#pragma once

#include <string_view>
#include <vector>

#include "statement_gen/part_layouts.h"

namespace form26as::gen {

const std::vector<PartLayout>& lettered_layouts();
const PartLayout* lettered_layout(std::string_view letter, bool air_form = false);
const PartLayout* any_layout(std::string_view name, bool air_form = false);

}  // namespace form26as::gen
