// Texts the window writes: counts, page progress, save-dialog names, the credit label, the success
// box.
#include "window/format.h"

#include <gtest/gtest.h>

#include "conversion/texts.h"
#include "window/work_queue.h"

namespace form26as {
namespace {

TEST(GroupIndian, Digits) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"7", "7"},
      {"999", "999"},
      {"1000", "1,000"},
      {"12345", "12,345"},
      {"123456", "1,23,456"},
      {"1234567", "12,34,567"},
      {"12345678", "1,23,45,678"},
  };
  for (const auto& [digits, expected] : cases) EXPECT_EQ(group_indian(digits), expected);
}

TEST(Counts, NumberOrDash) {
  EXPECT_EQ(count_text(std::int64_t{12}), "12");
  EXPECT_EQ(count_text(std::int64_t{0}), "0");
  EXPECT_EQ(count_text(std::string("-")), "-");
}

TEST(RunningStatus, PageProgress) {
  EXPECT_EQ(running_status(0, 0), "Reading the PDF and building the Excel…");
  EXPECT_EQ(running_status(120, 2000),
            "Reading the PDF and building the Excel…  page 120 of 2,000");
  EXPECT_EQ(running_status(0, 3), "Reading the PDF and building the Excel…  page 0 of 3");
}

TEST(SuggestedName, LastPathPiece) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Reports\\a_26AS.xlsx", "a_26AS.xlsx"},
      {"D:/in/stmt_26AS.xlsx", "stmt_26AS.xlsx"},
      {"C:\\mixed/dir\\x.xlsx", "x.xlsx"},
      {"Form26AS.xlsx", "Form26AS.xlsx"},
      {"/out/dir/", ""},
      {"", ""},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(suggested_name(path), expected) << path;
}

TEST(CreditLabel, SpacingAndAmount) {
  EXPECT_EQ(credit_label_text(NUMBERED, 1234567.891), "  Total Tax Credit (I + IV + VI):   ₹ 12,34,567.89  ");
  EXPECT_EQ(credit_label_text(NUMBERED, 0.0), "  Total Tax Credit (I + IV + VI):   ₹ 0.00  ");
}

TEST(SuccessText, MissingDetailsShowNothing) {
  ConversionResult full;
  full.meta = {{"Name of Assessee", "ASHA RAO"}, {"PAN", "ABCDE1234F"}, {"Financial Year", "2024-25"}};
  full.credit = 25000;
  EXPECT_EQ(success_text(full, "/tmp/out.xlsx"),
            "Excel created successfully.\n\nAssessee: ASHA RAO\nPAN: ABCDE1234F   FY: 2024-25\n"
            "Total Tax Credit (I+IV+VI): ₹ 25,000.00\n\nSaved to:\n/tmp/out.xlsx");
  // Missing name, absent PAN, empty year.
  ConversionResult sparse;
  sparse.meta = {{"PAN", std::nullopt}, {"Financial Year", ""}};
  EXPECT_EQ(success_text(sparse, "o.xlsx"),
            "Excel created successfully.\n\nAssessee: \nPAN:    FY: \n"
            "Total Tax Credit (I+IV+VI): ₹ 0.00\n\nSaved to:\no.xlsx");
}

TEST(SuccessText, FailedChecksSayHowManyAndWhere) {
  ConversionResult r;
  record_check(r.checks, true);
  record_check(r.checks, false, CheckFailure{"I", "ACME", 1, "TDS Deposited", 2430.0, 0.0});
  const std::string text = success_text(r, "o.xlsx");
  EXPECT_NE(text.find("Checks: 1 of 2 failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Index sheet"), std::string::npos) << text;
  EXPECT_EQ(done_status(r, "o.xlsx"), "Done, but 1 of 2 checks failed (see the Index sheet).  Saved to:  o.xlsx");
  ConversionResult clean;
  record_check(clean.checks, true);
  EXPECT_EQ(done_status(clean, "o.xlsx"), "Done.  Saved to:  o.xlsx");
}

TEST(Wipe, ClearsTheWholeBufferAlsoAfterAMove) {
  auto all_zero = [](const std::string& s) {
    for (std::size_t i = 0; i < s.capacity(); ++i)
      if (s.data()[i] != '\0') return false;
    return true;
  };
  std::string typed = "01041990";  // short: kept in the string's inline buffer
  std::string taken = std::move(typed);
  wipe(typed);  // moved from, already empty, bytes still there
  EXPECT_TRUE(all_zero(typed));
  std::string long_one(100, 'x');
  const char* heap = long_one.data();
  wipe(long_one);
  EXPECT_TRUE(long_one.empty());
  EXPECT_EQ(long_one.data(), heap);  // the same buffer, now zeroed
  EXPECT_TRUE(all_zero(long_one));
  wipe(taken);
  EXPECT_TRUE(all_zero(taken));
}

}  // namespace
}  // namespace form26as
