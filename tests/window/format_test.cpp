// Texts the window writes: counts, page progress, save-dialog names, the credit label, the success
// box.
#include "window/format.h"

#include <gtest/gtest.h>

#include "conversion/texts.h"
#include "window/work_queue.h"

namespace form26as {
namespace {

// Calls the functions that build the window's texts directly, with fixed inputs and no window, and
// compares what they return. The smaller pieces come first (digit grouping, counts, page progress,
// file names), then the success box and the done status put together from a ConversionResult.
// Digits are grouped the Indian way: the last three together, then pairs, so 1234567 becomes
// 12,34,567. The last test is about wipe, which must clear a string's whole buffer and not only
// its current characters.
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

// A count is either an integer or a text. Zero is a real count and prints as "0"; a dash appears
// only when the text itself is one.
TEST(Counts, NumberOrDash) {
  EXPECT_EQ(count_text(std::int64_t{12}), "12");
  EXPECT_EQ(count_text(std::int64_t{0}), "0");
  EXPECT_EQ(count_text(std::string("-")), "-");
}

// A page count of 0 leaves out the page part altogether, while 0 pages read of a known 3 still
// shows it. Both numbers are grouped, hence 2,000.
TEST(RunningStatus, PageProgress) {
  EXPECT_EQ(running_status(0, 0), "Reading the PDF and building the Excel…");
  EXPECT_EQ(running_status(120, 2000),
            "Reading the PDF and building the Excel…  page 120 of 2,000");
  EXPECT_EQ(running_status(0, 3), "Reading the PDF and building the Excel…  page 0 of 3");
}

// Both kinds of slash separate pieces on every platform, even mixed in one path: the last one of
// either kind counts. A path ending in a slash gives an empty name.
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
  // The amount is rounded to two decimals, .891 to .89, and only its whole part is grouped. The
  // outer spaces belong to the label's text.
  EXPECT_EQ(credit_label_text(NUMBERED, 1234567.891),
            "  Total Tax Credit (I + IV + VI):   ₹ 12,34,567.89  ");
  EXPECT_EQ(credit_label_text(NUMBERED, 0.0), "  Total Tax Credit (I + IV + VI):   ₹ 0.00  ");
}

TEST(SuccessText, MissingDetailsShowNothing) {
  ConversionResult full;
  full.meta = {
      {"Name of Assessee", "ASHA RAO"}, {"PAN", "ABCDE1234F"}, {"Financial Year", "2024-25"}};
  full.credit = 25000;
  EXPECT_EQ(success_text(full, "/tmp/out.xlsx"),
            "Excel created successfully.\n\nAssessee: ASHA RAO\nPAN: ABCDE1234F   FY: 2024-25\n"
            "Total Tax Credit (I+IV+VI): ₹ 25,000.00\n\nSaved to:\n/tmp/out.xlsx");
  // Missing name, absent PAN, empty year.
  ConversionResult sparse;
  // A key that is not there, a key without a value and an empty value all print as nothing, but
  // the labels stay: "PAN: " followed by "   FY: " leaves four spaces in a row. The untouched
  // credit prints as 0.00.
  sparse.meta = {{"PAN", std::nullopt}, {"Financial Year", ""}};
  EXPECT_EQ(success_text(sparse, "o.xlsx"),
            "Excel created successfully.\n\nAssessee: \nPAN:    FY: \n"
            "Total Tax Credit (I+IV+VI): ₹ 0.00\n\nSaved to:\no.xlsx");
}

TEST(SuccessText, FailedChecksSayHowManyAndWhere) {
  ConversionResult r;
  // Each record_check call adds to the total, and a false one also to the failures, so these two
  // calls give 1 of 2.
  record_check(r.checks, true);
  record_check(r.checks, false, CheckFailure{"I", "ACME", 1, "TDS Deposited", 2430.0, 0.0});
  const std::string text = success_text(r, "o.xlsx");
  EXPECT_NE(text.find("Checks: 1 of 2 failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Index sheet"), std::string::npos) << text;
  EXPECT_EQ(done_status(r, "o.xlsx"),
            "Done, but 1 of 2 checks failed (see the Index sheet).  Saved to:  o.xlsx");
  ConversionResult clean;
  record_check(clean.checks, true);
  EXPECT_EQ(done_status(clean, "o.xlsx"), "Done.  Saved to:  o.xlsx");
}

TEST(SuccessText, CreditNotBookedFinal) {
  const std::string after_credit = "Total Tax Credit (I+IV+VI): ₹ 25,000.00\n\n";
  struct Case {
    const char* name;
    std::vector<StatusTotal> status;
    const char* sentence;  // "": none
  };
  // Every status but "F" goes into the sum: in the mixed case 430 + 10,000 + 2,000 = 12,430.00 in
  // 1 + 1 + 1 = 3 transactions, with F's 12,570 left out. The letters keep the order of the input,
  // and an empty one is written as "blank".
  const Case cases[] = {
      {"no status at all", {}, ""},
      {"all final", {{"F", 12, 25000.0}}, ""},
      {"mixed, letters in the given order",
       {{"U", 1, 430.0}, {"F", 9, 12570.0}, {"P", 1, 10000.0}, {"O", 1, 2000.0}},
       "₹ 12,430.00 of the credit, in 3 transactions, is not yet booked final (status U, P, O): "
       "it may be refused when you file."},
      {"a single transaction",
       {{"F", 4, 5000.0}, {"U", 1, 1234567.5}},
       "₹ 12,34,567.50 of the credit, in 1 transaction, is not yet booked final (status U): it "
       "may be refused when you file."},
      {"a blank status is not final",
       {{"", 2, 800.0}, {"F", 1, 100.0}},
       "₹ 800.00 of the credit, in 2 transactions, is not yet booked final (status blank): it may "
       "be refused when you file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionResult r;
    r.credit = 25000;
    r.status = c.status;
    // A failed check is recorded in every case so that a known text follows the credit; searching
    // for credit, sentence and checks as one string then proves their order and that nothing
    // stands between them.
    record_check(r.checks, false, CheckFailure{"I", "ACME", 1, "TDS Deposited", 2430.0, 0.0});
    const std::string text = success_text(r, "o.xlsx");
    // Right after the credit, before the failed checks.
    const std::string sentence = *c.sentence ? c.sentence + std::string("\n\n") : "";
    EXPECT_NE(text.find(after_credit + sentence + "Checks: 1 of 1 failed"), std::string::npos)
        << text;
    // Also catches the sentence turning up elsewhere in the text when none is expected.
    EXPECT_EQ(text.find("booked final") != std::string::npos, !sentence.empty()) << text;
  }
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
  // The address is kept to show that wipe zeroes in place. Had it switched to a new buffer, the
  // old one would be freed with its characters intact while the new one still passed the zero
  // check.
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
