// The PDF layer's failures and their neutral messages ("FILE: REASON", "FILE, page N: REASON").
#include <string>
#include <utility>

#include "pdf/document.h"

namespace form26as::pdf {
namespace {

// Only the two budget reasons read `limit`; the others ignore it. The switch has no default, so a
// compiler can warn when a new reason lacks a case.
std::string reason_text(FailureReason reason, std::size_t limit) {
  switch (reason) {
    case FailureReason::not_found:
      return "not found";
    case FailureReason::is_folder:
      return "is a folder";
    case FailureReason::no_permission:
      return "cannot be opened for reading";
    case FailureReason::read_error:
      return "read error";
    case FailureReason::empty:
      return "empty file";
    case FailureReason::not_pdf:
      return "not a PDF file";
    case FailureReason::damaged:
      return "damaged PDF";
    case FailureReason::page_unreadable:
      return "cannot be read";
    case FailureReason::too_many_items:
      return "draws more than " + std::to_string(limit) + " items";
    case FailureReason::too_many_instructions:
      return "runs more than " + std::to_string(limit) + " content-stream instructions";
    case FailureReason::password_required:
      return "password required";
    case FailureReason::wrong_password:
      return "password refused";
    case FailureReason::no_pages:
      return "no pages";
  }
  // Reached only by a value that matches no enumerator, so the function still returns a string.
  return "unreadable";
}

// The page part appears only when `page` is set: "a.pdf", page 3, too_many_items and limit 500
// give "a.pdf, page 3: draws more than 500 items".
std::string neutral_message(FailureReason reason, const std::string& file, std::optional<int> page,
                            std::size_t limit) {
  std::string where = file;
  if (page) where += ", page " + std::to_string(*page);
  return where + ": " + reason_text(reason, limit);
}

}  // namespace

// The base is initialised first, so the message is built from `file` before the member's
// initialiser moves the string away.
PdfError::PdfError(FailureReason reason, std::string file, std::optional<int> page,
                   std::size_t limit)
    : std::runtime_error(neutral_message(reason, file, page, limit)),
      reason(reason),
      file(std::move(file)),
      page(page),
      limit(limit) {}

}  // namespace form26as::pdf
