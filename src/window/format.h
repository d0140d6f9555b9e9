// Texts the window shows (amounts through inr): page counts, path suggestions and the success
// message. Plain functions of their arguments; each throws std::bad_alloc at most.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/convert.h"
#include "conversion/inr.h"  // inr: the rupee amounts shown
#include "statement/types.h"

namespace form26as {

// A count in plain decimal digits, or the text it holds ("-" for Part X).
std::string count_text(const std::variant<std::int64_t, std::string>& count);

// The running status with the page progress ("…  page 120 of 2,000", the numbers grouped the
// Indian way); just the running status while page_count is 0 or less, that is before the page
// count is known.
std::string running_status(int pages_read, int page_count);

// The name the save dialog offers for a path: what follows its last slash or backslash (either
// counts, whatever the system), empty for a path that ends in one.
std::string suggested_name(std::string_view path);

// The text of the credit label for a credit total, with the layout's label.
std::string credit_label_text(const Layout& layout, double credit);

// The message for a finished run: the assessee, PAN and financial year (empty where missing), the
// credit, how much of it in how many transactions is not booked final ("F") and under which
// status letters (in result.status's order) when any is not, the reconciliation's recon_line when
// there is one, when checks failed how many and
// where they are listed, and out_path.
std::string success_text(const ConversionResult& result, const std::string& out_path);

// The one-line outcome of a reconciliation: the books file by name, then how many deductors are
// short in the statement and how many in excess, each with the sum of their differences
// ("Books ledger.csv: 2 deductors short in the statement (-₹ 1,500.00), 1 deductor in excess
// (₹ 45.00); see the Reconciliation sheet."), or that none is.
std::string recon_line(const Reconciliation& recon);

// The status line after a finished run: where the workbook went, and any failed checks.
std::string done_status(const ConversionResult& result, const std::string& out_path);

}  // namespace form26as
