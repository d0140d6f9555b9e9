// Width counts, two-decimal rounding, column letters and the stored form of texts.
#include <gtest/gtest.h>

#include <limits>

#include "workbook/index_sheet.h"
#include "workbook/sheet.h"
#include "workbook/table.h"
#include "workbook/xlsx_out.h"

namespace form26as {
namespace {

TEST(ShortestDecimal, LaysOutDigitsLikeTheReferenceRules) {
  struct Case {
    double x;
    const char* text;
  };
  // The cases sit on both sides of each switch to exponent form: 0.0001 stays plain while 0.00001
  // becomes 1e-05, and 9999999999999998 stays plain while 1e16 becomes 1e+16. Whole numbers in
  // plain form keep a ".0".
  const Case cases[] = {
      {1234.5, "1234.5"},
      {1.0, "1.0"},
      {123456.0, "123456.0"},
      {-1234.5, "-1234.5"},
      {1e16, "1e+16"},
      {0.00001, "1e-05"},
      {0.0001, "0.0001"},
      {9999999999999998.0, "9999999999999998.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {123456.5, "123456.5"},
      {1234567.5, "1234567.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.5e300, "1.5e+300"},
      {-2.5e-7, "-2.5e-07"},
      {5e-324, "5e-324"},
      {100.0, "100.0"},
      {0.5, "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_decimal(c.x), c.text) << c.x;
}

TEST(WidthCount, CountsCharactersOfEachKind) {
  EXPECT_EQ(width_count(Value(1234.5)), 6);
  EXPECT_EQ(width_count(Value(1e16)), 5);
  // Counted on the printed form "1e-05", so a tiny number can be narrower than its plain digits.
  EXPECT_EQ(width_count(Value(0.00001)), 5);
  EXPECT_EQ(width_count(Value(123456.5)), 8);
  EXPECT_EQ(width_count(Value(std::int64_t{2024})), 4);
  EXPECT_EQ(width_count(Value(std::string("₹ नमस्ते"))), 8);  // code points, not bytes
  EXPECT_EQ(width_count(Value(std::string())), 0);
  // An empty value has no width at all, which callers can tell from the width 0 of an empty text.
  EXPECT_EQ(width_count(Value()), std::nullopt);
}

TEST(Round2, NearestTwoDecimalValueOfTheStoredDouble) {
  struct Case {
    double x, expected;
  };
  // 0.125 and 0.375 are exact ties in binary and go to the even digit, 0.12 and 0.38. 2.675 is
  // stored slightly below its decimal form, so it goes down to 2.67.
  const Case cases[] = {{2.675, 2.67},  {0.125, 0.12},    {0.375, 0.38}, {0.1 + 0.2, 0.3},
                        {-1.005, -1.0}, {107430, 107430}, {1e20, 1e20},  {0.0049, 0.0}};
  for (const auto& c : cases) EXPECT_EQ(round2(c.x), c.expected) << c.x;
}

TEST(ColumnLetters, CountsInBase26WithoutZero) {
  EXPECT_EQ(column_letters(1), "A");
  EXPECT_EQ(column_letters(26), "Z");
  EXPECT_EQ(column_letters(27), "AA");
  EXPECT_EQ(column_letters(52), "AZ");
  // 26 one-letter and 676 two-letter names come first, so 703 is the first with three letters.
  EXPECT_EQ(column_letters(703), "AAA");
  EXPECT_EQ(range_ref(Range{2, 1, 12, 12}), "A2:L12");
}

TEST(XlsxText, EscapesWhatAReaderWouldDecode) {
  struct Case {
    std::string in, stored;
  };
  // Text that already looks like an escape gets its leading underscore stored as _x005F_, so
  // decoding gives back the original text.
  const Case cases[] = {
      {"_x0041_", "_x005F_x0041_"},
      {"a_x00e9_b_X0041_", "a_x005F_x00e9_b_x005F_X0041_"},
      {"_x004_", "_x004_"},  // not four hex digits: stays
      {"_x005F_", "_x005F_x005F_"},
      {"plain_text x_", "plain_text x_"},
      {"bad \xff byte", "bad \xEF\xBF\xBD byte"},  // invalid UTF-8 becomes U+FFFD
      {"\xEF\xBF\xBE", "_xFFFE_"},
      {"₹ 1,000", "₹ 1,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(xlsx_text(c.in), c.stored) << c.in;
}

}  // namespace
}  // namespace form26as
