// Converting several statements, a few at a time, with passwords and progress.
#pragma once

#include <vector>

#include "cli/options.h"
#include "cli/report.h"

namespace form26as::cli {

// Converts every input of the options; prints each summary (or error line) as it finishes and
// gives the outcomes in input order. The password, when given, is lent to every conversion (never
// copied) and wiped once all are done, whatever their outcome: the caller's string is left empty
// with every byte it held overwritten. Passwords typed at a prompt are wiped as they are
// replaced and when their statement is done. Failures of a conversion are its outcome's error,
// never thrown.
std::vector<Outcome> convert_all(const Options& options, std::optional<std::string>& password);

}  // namespace form26as::cli
