/*
 * Pins exact strings for the rupee formatter, the default output path and the type-name prefix of
 * a failure. The first two run through tables of independent rows; no file is opened, so the paths
 * need not exist.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "conversion/convert.h"
#include "conversion/failures.h"
#include "conversion/inr.h"

using namespace form26as;

TEST(Inr, Table) {
  struct Case {
    Value value;
    std::string expected;
  };
  // The last three digits form one group and the rest go in twos: 1234567.891 gives 12,34,567.89.
  // 0.125 and 0.375 are exact binary ties and round to the even digit; 2.675 is stored just below
  // its tie, hence 2.67.
  const Case cases[] = {
      {Absent{}, "-"},
      {std::string(""), "-"},
      {0.0, "₹ 0.00"},
      {5.0, "₹ 5.00"},
      {std::int64_t{5}, "₹ 5.00"},
      {123.456, "₹ 123.46"},
      {999.995, "₹ 1,000.00"},
      {12345.678, "₹ 12,345.68"},
      {100000.0, "₹ 1,00,000.00"},
      {1234567.891, "₹ 12,34,567.89"},
      {-1500.0, "-₹ 1,500.00"},
      {-0.004, "-₹ 0.00"},
      {-0.0, "₹ 0.00"},
      {0.125, "₹ 0.12"},
      {0.375, "₹ 0.38"},
      {2.675, "₹ 2.67"},
      {123456789012.5, "₹ 1,23,45,67,89,012.50"},
      {std::string("NIL"), "NIL"},
  };
  for (const auto& c : cases) EXPECT_EQ(inr(c.value), c.expected) << c.expected;
}

TEST(DefaultOut, Table) {
  struct Case {
    std::string in, out;
  };
  // One final ".pdf" is dropped in any letter case. A single newline after it survives in the
  // result, but a space or a second newline keeps the extension.
  const Case cases[] = {
      {"C:/Users/demo/Statement.pdf", "C:/Users/demo/Statement_26AS.xlsx"},
      {"stmt.PDF", "stmt_26AS.xlsx"},
      {"stmt.Pdf", "stmt_26AS.xlsx"},
      {"stmt.pdf.pdf", "stmt.pdf_26AS.xlsx"},
      {"stmt.txt", "stmt.txt_26AS.xlsx"},
      {"stmt.pdf ", "stmt.pdf _26AS.xlsx"},
      {"stmt.pdf\n", "stmt\n_26AS.xlsx"},
      {"stmt.pdf\n\n", "stmt.pdf\n\n_26AS.xlsx"},
      {"", "_26AS.xlsx"},
      {".pdf", "_26AS.xlsx"},
      {"/dir.pdf/x", "/dir.pdf/x_26AS.xlsx"},
  };
  for (const auto& c : cases) EXPECT_EQ(default_out(c.in), c.out) << c.in;
}

namespace demo {
struct PasswordRequired : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace demo

// The type sits in a namespace so the dropped qualifier shows.
TEST(FailureText, TypeNameWithoutNamespaces) {
  EXPECT_EQ(failure_text(demo::PasswordRequired("a.pdf is password-protected")),
            "PasswordRequired: a.pdf is password-protected");
  EXPECT_EQ(failure_text(std::runtime_error("boom")), "runtime_error: boom");
}
