/*
 * Pins the table of the numbered layout: its parts and their order, which of them count as credit,
 * and which one is flat. Parts are found by id, and their rules are then read from the entry
 * found.
 */
#include "statement/catalogue.h"

#include <gtest/gtest.h>

using namespace form26as;

TEST(Catalogue, NumberedPartsInOrderWithTheirNatures) {
  std::vector<std::string_view> ids;
  for (const PartSpec& part : NUMBERED.parts) ids.push_back(part.id);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"I", "II", "III", "IV", "V", "VI", "VII", "VIII",
                                                "IX", "X"}));
  ASSERT_NE(find_part(NUMBERED, "IV"), nullptr);
  EXPECT_EQ(find_part(NUMBERED, "IV")->description,
            "TDS 194IA/IB/M/S - company as Seller/Landlord/Contractor");
  EXPECT_EQ(find_part(NUMBERED, "XI"), nullptr);
  // A part may have no nature at all; nature_or_info then supplies "Info", so callers always have
  // a text to show.
  EXPECT_EQ(find_part(NUMBERED, "VII")->nature, std::nullopt);
  EXPECT_EQ(nature_or_info(*find_part(NUMBERED, "VII")), "Info");
  EXPECT_EQ(nature_or_info(*find_part(NUMBERED, "VIII")), "Own TDS deposited");
  EXPECT_EQ(nature_or_info(*find_part(NUMBERED, "X")), "Default payable");
}

TEST(Catalogue, OnlyPartsOneFourAndSixAreCredit) {
  // Collecting over the whole table catches a part wrongly marked as credit as well as one left
  // out.
  std::vector<std::string_view> credit;
  for (const PartSpec& part : NUMBERED.parts)
    if (is_credit(part)) credit.push_back(part.id);
  EXPECT_EQ(credit, (std::vector<std::string_view>{"I", "IV", "VI"}));
}

TEST(Catalogue, OnlyTheDefaultsPartIsFlatAndNestedByYear) {
  for (const PartSpec& part : NUMBERED.parts) {
    const bool defaults = part.id == "X";
    EXPECT_EQ(is_flat(part), defaults) << part.id;
    EXPECT_EQ(part.total == SummaryTotal::defaults, defaults) << part.id;
    EXPECT_EQ(part.nested_by, defaults ? "Financial Year" : "") << part.id;
  }
}
