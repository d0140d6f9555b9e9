// The PDF layer's failures as a person reads them after a conversion: the layer gives the reason,
// the file and the page; conversion words them. The texts are the program's user-facing wording,
// so they are checked whole.
#include "conversion/pdf_failures.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/pdf_bytes.h"
#include "../support/scratch_folder.h"
#include "conversion/convert.h"
#include "conversion/failures.h"
#include "pdf/document.h"

using namespace form26as;
namespace fs = std::filesystem;

namespace {

// "TypeName: message" of the failure rethrow_worded makes of `failure`.
std::string worded_text(const std::exception& failure, std::exception_ptr thrown) {
  // Catching by reference to the base keeps the thrown object's real type, and failure_text takes
  // its prefix from that type. This is how a case can check both the kind of failure and its
  // message.
  try {
    rethrow_worded(thrown);
  } catch (const std::exception& e) {
    return failure_text(e);
  }
  // Reached only when rethrow_worded returns without throwing. The text matches no expected
  // wording, so the comparison fails and names the failure that got lost.
  return "nothing thrown for " + failure_text(failure);
}

// A template, because make_exception_ptr copies by static type: handed a plain std::exception
// reference it would slice off the derived part, and with it the reason, file and page that the
// wording depends on.
template <class Failure>
std::string worded_text(const Failure& failure) {
  return worded_text(failure, std::make_exception_ptr(failure));
}

using form26as::testing::pdf_file;

struct TempDir : form26as::testing::ScratchFolder {
  TempDir() : ScratchFolder("pdf_failures_test") {}
  std::string write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before its path is handed back. Binary mode keeps PDF byte offsets
    // unchanged.
    std::ofstream(path / name, std::ios::binary) << bytes;
    return (path / name).string();
  }
};

// Shared ending of the missing-password and wrong-password messages in both tests. The text before
// it differs, since one continues a sentence and the other starts a new one.
const std::string HINT =
    "usually the date of birth (or of incorporation) written as eight digits, DDMMYYYY.";

}  // namespace

TEST(PdfFailures, EachReasonIsWordedForPeople) {
  using enum pdf::FailureReason;
  // Common tail of the page-limit messages. The case adds what was counted and the limit, so the
  // item and instruction limits differ only before this text.
  const std::string again =
      ", far more than any statement page, so it cannot be read. Check that the file "
      "is the Form 26AS statement; if it is, download it again and retry.";
  struct Case {
    std::string got, want;
  };
  // Each row builds a failure by hand, so reasons that are hard to provoke with a real file are
  // covered too. The limit is printed with a comma every three digits, 2000000 as 2,000,000, and
  // 999 shows that a short number gets none.
  const Case cases[] = {
      {worded_text(pdf::UnreadableFile(not_found, "a.pdf")),
       "UnreadableFile: a.pdf was not found. Check that the file exists and choose it again."},
      {worded_text(pdf::UnreadableFile(is_folder, "a.pdf")),
       "UnreadableFile: a.pdf is a folder, not a file. Choose the statement PDF itself."},
      {worded_text(pdf::UnreadableFile(no_permission, "a.pdf")),
       "UnreadableFile: a.pdf cannot be opened for reading. Check its permissions."},
      {worded_text(pdf::UnreadableFile(read_error, "a.pdf")),
       "UnreadableFile: a.pdf cannot be read. Check the file and its disk."},
      {worded_text(pdf::NotAPdf(empty, "a.pdf")),
       "NotAPdf: a.pdf is empty (0 bytes), so it is not a PDF."},
      {worded_text(pdf::NotAPdf(not_pdf, "विवरण.pdf")),
       "NotAPdf: विवरण.pdf is not a PDF file. Choose the Form 26AS statement downloaded as PDF."},
      {worded_text(pdf::DamagedPdf(damaged, "a.pdf")),
       "DamagedPdf: a.pdf is damaged or incomplete and cannot be read reliably (perhaps the "
       "download did "
       "not finish). Download the statement again and retry."},
      {worded_text(pdf::DamagedPdf(page_unreadable, "a.pdf", 12)),
       "DamagedPdf: Page 12 of a.pdf cannot be read; the file is damaged. Download the statement "
       "again and "
       "retry."},
      {worded_text(pdf::DamagedPdf(too_many_items, "a.pdf", 1, 2'000'000)),
       "DamagedPdf: Page 1 of a.pdf draws more than 2,000,000 lines, shapes and characters" +
           again},
      {worded_text(pdf::DamagedPdf(too_many_instructions, "a.pdf", 3, 20'000'000)),
       "DamagedPdf: Page 3 of a.pdf holds more than 20,000,000 drawing instructions" + again},
      {worded_text(pdf::DamagedPdf(too_many_items, "a.pdf", 1, 999)),
       "DamagedPdf: Page 1 of a.pdf draws more than 999 lines, shapes and characters" + again},
      {worded_text(pdf::PasswordRequired(password_required, "a.pdf")),
       "PasswordRequired: a.pdf is password-protected. Enter its password: for statements from the "
       "tax "
       "portal it is " +
           HINT},
      {worded_text(pdf::WrongPassword(wrong_password, "a.pdf")),
       "WrongPassword: The password for a.pdf is not correct. For statements from the tax portal "
       "it is " +
           HINT},
      {worded_text(pdf::NoPages(no_pages, "a.pdf")),
       "NoPages: a.pdf has no pages, so there is nothing to read."},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);

  // Anything else passes through as it is.
  const std::runtime_error other("disk full");
  // A type the PDF layer doesn't define must come out with its own name and message, neither
  // replaced nor extended.
  EXPECT_EQ(worded_text(other), "runtime_error: disk full");
}

TEST(PdfFailures, RealFilesFailAsBefore) {
  // Files that reach each failure, converted for real: the PDF layer must give the data the
  // wording needs, and the texts must stay as people have always read them.
  const TempDir dir;
  const std::string page = "BT /F1 12 Tf 50 780 Td (Hello) Tj ET";
  // The strings are the PDF's objects in order, numbered from 1: the catalogue points to object 2,
  // the page tree to 3 and the page to its content in 4. Length is taken from the content itself,
  // so editing the page text keeps the two in step.
  const std::string plain = pdf_file({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
  });
  const std::string plain_path = dir.write("plain.pdf", plain);
  const std::string locked = (dir.path / "locked.pdf").string();
  // Encrypts the readable file with a user password, so opening it without one must fail. The
  // assertion stops the test here if qpdf can't run, because the locked cases below would
  // otherwise report a missing file instead.
  ASSERT_EQ(
      std::system(
          ("qpdf --encrypt 16061977 owner 256 -- '" + plain_path + "' '" + locked + "'").c_str()),
      0)
      << "qpdf is needed";
  // The folder carries a .pdf name, so the extension alone can't tell it from a statement.
  fs::create_directories(dir.path / "folder.pdf");
  struct Case {
    std::string path;
    std::optional<std::string> password;
    std::string want;
  };
  // The write calls run while this table is being built, so the files exist before the loop
  // starts. The cut file keeps the first half of the readable one, header included, which is why
  // it counts as damaged and not as something other than a PDF.
  const Case cases[] = {
      {(dir.path / "nowhere.pdf").string(), std::nullopt,
       "UnreadableFile: nowhere.pdf was not found. Check that the file exists and choose it "
       "again."},
      {(dir.path / "folder.pdf").string(), std::nullopt,
       "UnreadableFile: folder.pdf is a folder, not a file. Choose the statement PDF itself."},
      {dir.write("empty.pdf", ""), std::nullopt,
       "NotAPdf: empty.pdf is empty (0 bytes), so it is not a PDF."},
      {dir.write("notes.pdf", "PAN ABCPK1234D\n"), std::nullopt,
       "NotAPdf: notes.pdf is not a PDF file. Choose the Form 26AS statement downloaded as PDF."},
      {dir.write("cut.pdf", plain.substr(0, plain.size() / 2)), std::nullopt,  // objects lost
       "DamagedPdf: cut.pdf is damaged or incomplete and cannot be read reliably (perhaps the "
       "download did "
       "not finish). Download the statement again and retry."},
      {locked, std::nullopt,
       "PasswordRequired: locked.pdf is password-protected. Enter its password: for statements "
       "from the tax "
       "portal it is " +
           HINT},
      {locked, std::string("01011990"),
       "WrongPassword: The password for locked.pdf is not correct. For statements from the tax "
       "portal it is " +
           HINT},
      {dir.write("blank.pdf", pdf_file({"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [] /Count 0 >>"})),
       std::nullopt, "NoPages: blank.pdf has no pages, so there is nothing to read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      convert(c.path, (dir.path / "out.xlsx").string(), c.password);
      // Reached only if convert returns normally. It records the failure without leaving the loop,
      // so the remaining files are still tried.
      ADD_FAILURE() << "converted without a failure";
    } catch (const std::exception& e) {
      EXPECT_EQ(failure_text(e), c.want);
    }
    // A failed conversion must leave no workbook behind. The cases share this output path, so a
    // file left by one would also make the later ones fail here.
    EXPECT_FALSE(fs::exists(dir.path / "out.xlsx"));
  }
}
