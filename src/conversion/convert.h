// The one operation that runs a whole conversion, the summary rows and the default output path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "statement/types.h"
#include "workbook/tally.h"

namespace form26as {

// An output path that cannot be used, such as the statement itself.
struct InvalidOutputPath : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One row of the on-screen summary.
struct SummaryRow {
  std::string part;                                    // numeral
  std::string desc;                                    // PART_NAMES entry
  std::variant<std::int64_t, std::string> parties;     // count, or "-" for Part X
  std::int64_t rows = 0;                               // transaction records
  Value total;                                         // real number; Part X: number, text or absent
  std::string nature;                                  // nature, "Info" or "Default payable"
};

struct ConversionResult {
  Meta meta;
  std::vector<SummaryRow> rows;
  double credit = 0.0;  // unrounded
};

// Called from the converting thread: pages read so far, page count.
using Progress = std::function<void(int pages_read, int page_count)>;

// Reads the statement at inp, builds and saves the workbook at out, and gives the result.
// Refuses an out that is the statement itself, and checks that out can be written before reading.
ConversionResult convert(const std::string& inp, const std::string& out,
                         const std::optional<std::string>& password = std::nullopt,
                         const Progress& progress = {});

// The per-part summary rows of a parsed statement.
std::vector<SummaryRow> summarize(const Parsed& parsed);

// The same from the tally the workbook builder keeps of each part.
std::vector<SummaryRow> summarize(const Tally& tally);

// The input path with a final ".pdf" (any case) removed and "_26AS.xlsx" appended.
std::string default_out(const std::string& inp);

}  // namespace form26as
