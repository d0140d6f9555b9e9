// Converting several statements, a few at a time, with passwords and progress.
#pragma once

#include <vector>

#include "cli/options.h"
#include "cli/report.h"

namespace form26as::cli {

// Converts every input of the options; prints each summary (or error line) as it finishes and
// gives the outcomes in input order. The password, when given, is wiped afterwards.
std::vector<Outcome> convert_all(const Options& options, std::optional<std::string> password);

}  // namespace form26as::cli
