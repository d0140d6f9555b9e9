// How a failed conversion reads to the user: "TypeName: message".
#pragma once

#include <exception>
#include <string>

namespace form26as {

// The unqualified type name of the exception, e.g. "PasswordRequired" or "WorkbookError".
std::string failure_type_name(const std::exception& error);

// "TypeName: message", the one text shown for a failure.
std::string failure_text(const std::exception& error);

}  // namespace form26as
