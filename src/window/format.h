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

// The text of the credit label for a credit total.
std::string credit_label_text(double credit);

// The success message for a finished run: the assessee, PAN and financial year from meta (empty
// where missing), the credit and out_path.
std::string success_text(const Meta& meta, double credit, const std::string& out_path);

}  // namespace form26as
