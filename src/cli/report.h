// How a converted statement is shown: a readable summary, or JSON for scripts.
#pragma once

#include <optional>
#include <string>

#include "conversion/convert.h"

namespace form26as::cli {

// The outcome of one statement: its result, or the failure text ("TypeName: message").
struct Outcome {
  std::string input;
  std::string output;
  std::optional<ConversionResult> result;
  std::string error;
};

// A readable summary of one converted statement: details, per-part rows, credit, the credit by
// booking status (a status printed empty shows as "-"), checks, output path.
std::string text_report(const Outcome& outcome);

// One statement's outcome as a JSON object; "status" maps each booking status found in the credit
// parts (as printed, "" when empty) to its transactions and deposited amount.
std::string json_report(const Outcome& outcome);

// A JSON string literal for text (UTF-8 kept, control characters escaped).
std::string json_string(const std::string& text);

// A JSON number for a double: the shortest text that reads back the same value.
std::string json_number(double value);

}  // namespace form26as::cli
