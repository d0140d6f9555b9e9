/*
 * Translates failures of the PDF layer into the conversion's own exception types. The caught type
 * decides which type is thrown, while the reason stored in the failure decides the wording, so the
 * two are chosen independently. The message is built from the failure's file name, page and limit
 * before the new exception replaces it.
 */
#include "conversion/pdf_failures.h"

#include <string>
#include <string_view>

#include "conversion/failures.h"
#include "conversion/texts.h"
#include "pdf/document.h"

namespace form26as {
namespace {

// What follows a page over one of the reading budgets.
constexpr std::string_view OVER_BUDGET =
    ", far more than any statement page, so it cannot be read. Check that the file is the Form "
    "26AS statement; if it is, download it again and retry.";

// A count with its thousands separated by commas: 2000000 -> "2,000,000".
std::string thousands(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three, except at the
    // start: 2000000 has seven digits, so commas fall before indexes 1 and 4.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// "Page N of FILE" for a failure on one page, else "FILE".
std::string subject(const pdf::PdfError& e) {
  return e.page ? "Page " + std::to_string(*e.page) + " of " + e.file : e.file;
}

// The message a person reads for a failure of the PDF layer.
std::string worded(const pdf::PdfError& e) {
  using pdf::FailureReason;
  const std::string& name = e.file;
  // There is no default case, so a reason without wording of its own leaves the switch and gets
  // the failure's own what() text below.
  switch (e.reason) {
    case FailureReason::not_found:
      return name + " was not found. Check that the file exists and choose it again.";
    case FailureReason::is_folder:
      return name + " is a folder, not a file. Choose the statement PDF itself.";
    case FailureReason::no_permission:
      return name + " cannot be opened for reading. Check its permissions.";
    case FailureReason::read_error:
      return name + " cannot be read. Check the file and its disk.";
    case FailureReason::empty:
      return name + " is empty (0 bytes), so it is not a PDF.";
    case FailureReason::not_pdf:
      return name + " is not a PDF file. Choose the Form 26AS statement downloaded as PDF.";
    case FailureReason::damaged:
      return subject(e) +
             " is damaged or incomplete and cannot be read reliably (perhaps the "
             "download did not finish). Download the statement again and retry.";
    case FailureReason::page_unreadable:
      return subject(e) +
             " cannot be read; the file is damaged. Download the statement again and retry.";
    case FailureReason::too_many_items:
      // The number shown is the limit that was passed, not a count of what the page holds.
      return subject(e) + " draws more than " + thousands(e.limit) +
             " lines, shapes and characters" + std::string(OVER_BUDGET);
    case FailureReason::too_many_instructions:
      return subject(e) + " holds more than " + thousands(e.limit) + " drawing instructions" +
             std::string(OVER_BUDGET);
    // The hint is a clause without a full stop, so it can follow the colon here; the
    // wrong-password message needs it as a sentence.
    case FailureReason::password_required:
      return name + " is password-protected. Enter its password: " + std::string(PASSWORD_HINT) +
             ".";
    case FailureReason::wrong_password:
      return "The password for " + name + " is not correct. " + password_hint_sentence();
    case FailureReason::no_pages:
      return name + " has no pages, so there is nothing to read.";
  }
  return e.what();
}

}  // namespace

void rethrow_worded(std::exception_ptr failure) {
  try {
    // Throwing the failure again lets the handlers below select by its type; one that matches none
    // of them leaves this function unchanged.
    std::rethrow_exception(failure);
  } catch (const pdf::UnreadableFile& e) {
    // Unqualified names here mean the types in form26as, not their namesakes in pdf, so callers
    // need to catch only the conversion's types.
    throw UnreadableFile(worded(e));
  } catch (const pdf::NotAPdf& e) {
    throw NotAPdf(worded(e));
  } catch (const pdf::DamagedPdf& e) {
    throw DamagedPdf(worded(e));
  } catch (const pdf::NoPages& e) {
    throw NoPages(worded(e));
  } catch (const pdf::PasswordRequired& e) {
    throw PasswordRequired(worded(e));
  } catch (const pdf::WrongPassword& e) {
    throw WrongPassword(worded(e));
  }
}

}  // namespace form26as
