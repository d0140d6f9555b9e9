// How a statement reconciled with the books is shown on the command line: report lines for
// people, a JSON block for scripts.
#pragma once

#include <string>

#include "conversion/convert.h"

namespace form26as::cli {

// The report lines of a reconciliation, each starting with two spaces and ending in '\n': the
// books file, the lines and tax of each side per result and in total, then the deductors short
// in the statement and those in excess, each with its TAN, name and difference. Rupees as the
// rest of the report writes them ("₹ 1,23,456.78").
std::string recon_text(const Reconciliation& recon);

// The reconciliation as the JSON object of the "reconciliation" key: books, tolerance,
// skipped_rows, statement, books_side, results (by result text, only those with lines),
// deductors and lines. Dates "YYYY-MM-DD" or null, quarters "Q1".."Q4" or "Outside FY", money
// in rupees written exactly from paise ("11875.0", "0.05"), match a number or null.
std::string recon_json(const Reconciliation& recon);

// Paise as a JSON number of rupees, exactly: "1.0", "-500.05", "0.5".
std::string json_paise(Paise paise);

}  // namespace form26as::cli
