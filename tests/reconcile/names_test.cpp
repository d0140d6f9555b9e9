// Names as the books, the map and the statement are compared.
#include <gtest/gtest.h>

#include "reconcile/reconcile.h"

using form26as::normalise_name;

TEST(NormaliseName, GivesTheSameNameForTheWaysOneNameIsWritten) {
  struct Case {
    const char* written;
    const char* normalised;
  };
  const Case cases[] = {
      {"M/s. ABC Pvt. Ltd.", "abc private limited"},
      {"abc private limited", "abc private limited"},
      {"  MESSRS.  ABC  PVT LTD ", "abc private limited"},
      {"Messrs ABC (P) Ltd", "abc p limited"},
      {"m/sABC Traders", "abc traders"},
      {"A & B Co", "a and b company"},
      {"A&B Co.", "a and b company"},
      {"Indian Oil Corpn. Ltd", "indian oil corporation limited"},
      {"Steel Corp", "steel corporation"},
      {"SAHYADRI CO-OPERATIVE BANK", "sahyadri company operative bank"},
      // Only whole words are spelled out, and only a leading title is dropped.
      {"Coal India Ltd", "coal india limited"},
      {"Messrsons Traders", "messrsons traders"},
      {"ABC M/s Traders", "abc m s traders"},
      // Letters of every script are kept and folded; their vowel signs and accents stay.
      {"शर्मा एंड संस", "शर्मा एंड संस"},
      {"CAFÉ DÉJÀ VU", "café déjà vu"},
      {"ΑΘΗΝΑ Ltd", "αθηνα limited"},
      {"Office № 12/3", "office 12 3"},
      {"", ""},
      {" . / ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(normalise_name(c.written), c.normalised) << c.written;
}
