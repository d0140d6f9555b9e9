// The PDF layer's failures, worded for the person converting a statement.
#pragma once

#include <exception>

namespace form26as {

// Rethrows a failure of the PDF layer as the conversion failure of the same name, with a message
// worded from its reason, file name and page that says what it means for a tax statement and
// what to do; any other failure is rethrown as it is. Call it only inside a catch block, with
// std::current_exception() (never with an empty pointer).
[[noreturn]] void rethrow_worded(std::exception_ptr failure);

}  // namespace form26as
