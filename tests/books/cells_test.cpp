// The readers of single cells: amounts, dates, TANs and PANs, Excel serials and numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "books/books.h"
#include "books/cell_values.h"

namespace form26as {
namespace {

// The parser must give whole paise for each text, or nullopt when the text is no clear sum. A
// minus, brackets or Cr each make it negative: "500.00 Cr" and "(500.00)" both give -50000, while
// "500.00 Dr" stays 50000. Two of these together are refused.
TEST(BooksCells, Amounts) {
  const struct {
    const char* text;
    std::optional<Paise> paise;
  } CASES[] = {
      {"1,23,456.78", 12345678},
      {"123456.78", 12345678},
      {"1,234,567", 123456700},
      {"-500", -50000},
      {"(500.00)", -50000},
      {"500.00 Dr", 50000},
      {"500.00 Cr", -50000},
      {"500cr", -50000},
      {"\u20b9 1,500.50", 150050},
      {"Rs. 1,500", 150000},
      {"Rs 12.5", 1250},
      {"-Rs.7", -700},
      {" 0.05 ", 5},
      {".75", 75},
      {"100.500", 10050},  // trailing zeros are no extra precision
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"100.505", std::nullopt},  // a third decimal: not a sum in paise
      {"500,00", std::nullopt},   // a decimal comma is not grouping
      {"1.234,56", std::nullopt},
      {"1,,234", std::nullopt},
      {",500", std::nullopt},
      {"(-500)", std::nullopt},  // two signs
      {"-500 Cr", std::nullopt},
      {"12 34", std::nullopt},
      {"Dr", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(parse_amount(c.text), c.paise) << c.text;
  }
}

// A leading four-digit year is read as year, month, day. The calendar is checked as well as the
// shape: 29 February passes in 2024 and fails in 2023.
TEST(BooksCells, Dates) {
  const struct {
    const char* text;
    std::optional<Date> date;
  } CASES[] = {
      {"01-04-2024", Date{2024, 4, 1}},
      {"1/4/2024", Date{2024, 4, 1}},
      {"04/01/2024", Date{2024, 1, 4}},  // day first, always
      {"31.03.2025", Date{2025, 3, 31}},
      {"1-Apr-2024", Date{2024, 4, 1}},
      {"1-APR-24", Date{2024, 4, 1}},
      {"15 sept 2024", Date{2024, 9, 15}},
      {"2024-04-01", Date{2024, 4, 1}},
      {"2024-04-01 00:00:00", Date{2024, 4, 1}},
      {"2024-04-01T10:30:00", Date{2024, 4, 1}},
      {"29-02-2024", Date{2024, 2, 29}},
      {"29-02-2023", std::nullopt},
      {"31-04-2024", std::nullopt},
      {"13/13/2024", std::nullopt},
      {"01-04/2024", std::nullopt},  // mixed separators
      {"1-Foo-2024", std::nullopt},
      {"2024", std::nullopt},
      {"01-04-202", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : CASES) {
    EXPECT_EQ(parse_date(c.text), c.date) << c.text;
  }
}

TEST(BooksCells, TansAndPans) {
  EXPECT_TRUE(is_tan("BLRA12345B"));
  // This has the PAN's shape: five letters, four digits, one letter. A TAN is as long but has four
  // letters and five digits, so only the fifth character tells them apart.
  EXPECT_FALSE(is_tan("BLRAB1234C"));
  EXPECT_TRUE(is_pan("ABCDE1234F"));
  EXPECT_FALSE(is_pan("BLRA12345B"));
  EXPECT_FALSE(is_tan("BLRA12345"));
  // Spaces and case are put right first. A cell that is neither gives an empty string, not
  // nullopt.
  EXPECT_EQ(tan_or_pan(" blra12345b "), "BLRA12345B");
  EXPECT_EQ(tan_or_pan("N/A"), "");
  EXPECT_EQ(tan_or_pan("BLRA123456"), "");
}

TEST(BooksCells, ExcelSerialsCountTheMissingLeapDay) {
  EXPECT_EQ(excel_serial_date(1, false), (Date{1900, 1, 1}));
  EXPECT_EQ(excel_serial_date(59, false), (Date{1900, 2, 28}));
  EXPECT_EQ(excel_serial_date(60, false), std::nullopt);  // 29 February 1900 never was
  EXPECT_EQ(excel_serial_date(61, false), (Date{1900, 3, 1}));
  EXPECT_EQ(excel_serial_date(45383.75, false), (Date{2024, 4, 1}));  // the time is dropped
  EXPECT_EQ(excel_serial_date(0, true), (Date{1904, 1, 1}));
  // The same day as serial 45383 above: the 1904 count runs 1462 behind the 1900 one.
  EXPECT_EQ(excel_serial_date(43921, true), (Date{2024, 4, 1}));
  EXPECT_EQ(excel_serial_date(0, false), std::nullopt);
  // NaN fails every ordered comparison, so a range check written as "below or above the limits"
  // would let it through.
  EXPECT_EQ(excel_serial_date(std::nan(""), false), std::nullopt);
}

TEST(BooksCells, NumbersRoundAsExcelShowsThem) {
  // Multiplying by 100 and rounding would give 28, as the product falls just short of 28.5.
  EXPECT_EQ(number_paise(0.285), 29);  // 0.285 is 0.28499999… in binary
  EXPECT_EQ(number_paise(-0.285), -29);
  EXPECT_EQ(number_paise(1234567.89), 123456789);
  EXPECT_EQ(number_paise(1e-9), 0);
  EXPECT_EQ(number_paise(1e13), std::nullopt);
  EXPECT_EQ(number_paise(INFINITY), std::nullopt);
}

}  // namespace
}  // namespace form26as
