#include "conversion/pdf_failures.h"

#include "conversion/failures.h"
#include "pdf/document.h"

namespace form26as {

void rethrow_worded(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const pdf::UnreadableFile& e) {
    throw UnreadableFile(e.what());
  } catch (const pdf::NotAPdf& e) {
    throw NotAPdf(e.what());
  } catch (const pdf::DamagedPdf& e) {
    throw DamagedPdf(e.what());
  } catch (const pdf::NoPages& e) {
    throw NoPages(e.what());
  } catch (const pdf::PasswordRequired& e) {
    throw PasswordRequired(e.what());
  } catch (const pdf::WrongPassword& e) {
    throw WrongPassword(e.what());
  }
}

}  // namespace form26as
