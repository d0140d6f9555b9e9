// The one operation that runs a whole conversion, the summary rows and the default output path.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "conversion/failures.h"  // the failures convert throws, for callers to catch
#include "statement/catalogue.h"
#include "statement/summary.h"
#include "statement/types.h"

namespace form26as {

struct ConversionResult {
  const Layout* layout = &NUMBERED;  // the statement's layout: its parts and credit labels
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

// The input path with a final ".pdf" (any case) removed and "_26AS.xlsx" appended.
std::string default_out(const std::string& inp);

}  // namespace form26as
