// The failures a conversion ends with, as the window and the command line catch them. Each reads
// well as "TypeName: message" (failure_text), the one text a person sees: the message names the
// file by its file name, says what went wrong and what to do, and never holds a password.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace form26as {

// The statement cannot be used as a PDF at all.
struct UnreadableFile : std::runtime_error {
  using std::runtime_error::runtime_error;
};  // missing, a folder, unreadable
struct NotAPdf : std::runtime_error {
  using std::runtime_error::runtime_error;
};  // empty, or not a PDF
struct DamagedPdf : std::runtime_error {
  using std::runtime_error::runtime_error;
};  // broken, truncated, hostile
struct NoPages : std::runtime_error {
  using std::runtime_error::runtime_error;
};  // a document without pages

// The statement is encrypted: no password was given, or the one given was refused. A caller may
// ask the person for a password and convert again.
struct PasswordRequired : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct WrongPassword : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An output path that cannot be used, such as the statement itself.
struct InvalidOutputPath : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The statement's rows could not be kept in their temporary files beside the workbook, or read
// back from them: the folder refused the files, ran out of room (a full disk, a size limit) or
// failed to read or write them. No workbook was written.
struct TemporaryFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The unqualified type name of the exception, e.g. "PasswordRequired" or "WorkbookError".
std::string failure_type_name(const std::exception& error);

// "TypeName: message", the one text shown for a failure.
std::string failure_text(const std::exception& error);

}  // namespace form26as
