#include <gtest/gtest.h>

#include "statement/catalogue.h"

using namespace form26as;

TEST(Catalogue, OrderNamesAndNatures) {
  ASSERT_EQ(PART_ORDER.size(), 10u);
  for (std::size_t i = 0; i < PART_ORDER.size(); ++i) {
    EXPECT_EQ(PART_NAMES[i].first, PART_ORDER[i]);
    EXPECT_TRUE(part_name(PART_ORDER[i]).has_value());
  }
  EXPECT_EQ(part_name("IV"), "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor");
  EXPECT_EQ(part_name("XI"), std::nullopt);
  EXPECT_EQ(part_nature("VII"), std::nullopt);
  EXPECT_EQ(part_nature("VIII"), "Own TDS deposited");
  EXPECT_EQ(part_nature("X"), "Default payable");
}

TEST(Catalogue, OnlyPartsOneFourAndSixAreCredit) {
  std::vector<std::string_view> credit;
  for (auto p : PART_ORDER)
    if (is_credit_part(p)) credit.push_back(p);
  EXPECT_EQ(credit, (std::vector<std::string_view>{"I", "IV", "VI"}));
}
