// The failures that every step of writing a workbook raises.
#pragma once

#include <stdexcept>
#include <string>

namespace form26as {

// A workbook that cannot be built or saved; the message names the path, sheet or cell and the
// cause.
struct WorkbookError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The disk ran out of room while the workbook was saved; the message names the output and the
// folder that needs room.
struct DiskFull : WorkbookError {
  using WorkbookError::WorkbookError;
};

}  // namespace form26as
