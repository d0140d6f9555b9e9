/*
 * Checks the handling of single cells and of the records built from them: cleaning whitespace,
 * telling numbers from text, converting them, and finding an entry by keyword. Most tests are
 * tables of inputs with the result wanted. Conversion accepts a text only if it has the numeric
 * form and fits a double, and otherwise hands it back as it was. Records keep the order in which
 * keys were first set, and the keyword search depends on that order.
 */
#include "statement/cells.h"

#include <gtest/gtest.h>
#include <unicode/regex.h>

#include <cmath>
#include <limits>

#include "text/text.h"

using namespace form26as;

TEST(Whitespace, ExactlyTheTwentyNineCharacters) {
  int count = 0;
  // Goes through the full Unicode range, adding one for each true answer. The total fixes the size
  // of the set, so the samples below need not list every member.
  for (char32_t c = 0; c < 0x110000; ++c) count += is_whitespace(c);
  EXPECT_EQ(count, 29);
  // These characters are invisible or have no width but do not count as whitespace, so cleaning
  // leaves them in the text.
  for (char32_t c : {U'\u200B', U'\uFEFF', U'\u180E', U'\u00AD'})
    EXPECT_FALSE(is_whitespace(c)) << std::hex << static_cast<unsigned>(c);
  for (char32_t c : {U'\t', U'\r', U'\x1C', U'\x1F', U'\u0085', U'\u00A0', U'\u1680', U'\u2000',
                     U'\u200A', U'\u2028', U'\u2029', U'\u202F', U'\u205F', U'\u3000'})
    EXPECT_TRUE(is_whitespace(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(Clean, Table) {
  // An absent cell stays absent, while a cell of nothing but whitespace becomes an empty text; the
  // two must not be merged. Runs of whitespace inside a text shrink to one space.
  struct Case {
    Cell in;
    Cell out;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", ""},
      {" \t\n\u3000", ""},
      {"A\n  B\tC", "A B C"},
      {"a\u00A0b", "a b"},
      {"  lead and trail  ", "lead and trail"},
      {"x\u200By", "x\u200By"},  // zero-width space is not whitespace
      {"\u2028line\u2029", "line"},
      {"Total Amount Paid/\nCredited", "Total Amount Paid/ Credited"},
      // Malformed bytes become U+FFFD, whatever the length of the broken sequence; a real
      // U+FFFD stays. (A three-byte broken sequence once passed through raw.)
      {"a\xF4\x8B\x8Dt", "a\uFFFDt"},
      {"a\xE2\x82 b", "a\uFFFD b"},
      {"\xBF\xFF", "\uFFFD\uFFFD"},
      {"\uFFFD", "\uFFFD"},
  };
  // An empty optional must not be dereferenced, so the message names the absent case itself.
  for (const auto& c : cases) EXPECT_EQ(clean(c.in), c.out) << (c.in ? *c.in : "<absent>");
}

// Unlike clean, trim touches only the two ends: the two spaces after the hyphen survive.
TEST(Trim, KeepsInternalRuns) {
  EXPECT_EQ(trim("\u00A0 PART -  I \u3000"), "PART -  I");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("é"), "é");
}

// The rule is an optional leading minus, then decimal digits of any script, with commas ignored
// wherever they stand. So "1,2,3" passes although it is no proper grouping, while "," fails
// because no digit is left.
TEST(IsIntLike, Table) {
  struct Case {
    std::string text;
    bool expected;
  };
  const Case cases[] =
      {
          {"", false},       {",", false},           {"-", false},     {"-0", true},
          {"007", true},     {"1,00,000", true},     {"1,2,3", true},  {"12.00", false},
          {"+5", false},     {"5-", false},          {"1 000", false}, {"1a", false},
          {"1.", false},     {"\u0967\u0968", true},  // Devanagari 12
          {"-\u0664", true},                          // Arabic-Indic 4
          {"\u00B2", false},                          // superscript two is not Nd
      };
  for (const auto& c : cases) EXPECT_EQ(is_int_like(c.text), c.expected) << c.text;
}

TEST(ToNumber, TextsThatBecomeNumbers) {
  struct Case {
    std::string text;
    double expected;
  };
  // Commas are dropped before conversion, so Indian grouping works: "1,23,456.78" becomes
  // 123456.78.
  const Case cases[] = {
      {"1,23,456.78", 123456.78},
      {"-42", -42.0},
      {"7", 7.0},
      {"163200.00", 163200.0},
      {"\u096A\u0968", 42.0},         // Devanagari 42
      {"\u0967\u0968.\u0665", 12.5},  // mixed scripts still digits
      {"0.1", 0.1},
      {"-0", -0.0},
  };
  for (const auto& c : cases) {
    Value v = to_number(Value{c.text});
    // std::get throws on the wrong kind, so the kind is asserted first and a failure names the
    // text.
    ASSERT_TRUE(is_real(v)) << c.text;
    // Under == the values -0.0 and 0.0 are equal, so the "-0" row pins the value and not its sign.
    EXPECT_EQ(std::get<double>(v), c.expected) << c.text;
  }
}

TEST(ToNumber, TextsThatStayText) {
  // Most of these fail the numeric form, for example by lacking a digit on one side of the point
  // or by having a plus sign or an exponent. The two with 400 nines have the right form but exceed
  // the largest double, about 1.8e308, and stay text instead of becoming infinity.
  const std::string cases[] = {"7.",
                               ".7",
                               "+7",
                               "1e3",
                               "(1,234.00)",
                               "12 %",
                               "",
                               "abc",
                               "1.2.3",
                               "- 5",
                               "NA",
                               "\u00B2",
                               std::string(400, '9'),
                               "-" + std::string(400, '9') + ".5"};
  for (const auto& text : cases) {
    Value v = to_number(Value{text});
    ASSERT_TRUE(is_text(v)) << text;
    EXPECT_EQ(std::get<std::string>(v), text);
  }
}

TEST(ToNumber, OtherKindsPassUnchanged) {
  EXPECT_TRUE(is_absent(to_number(Value{})));
  // A whole number stays a 64-bit integer; it is not widened to a double.
  Value whole = to_number(Value{std::int64_t{5}});
  ASSERT_TRUE(is_whole(whole));
  EXPECT_EQ(std::get<std::int64_t>(whole), 5);
  EXPECT_EQ(std::get<double>(to_number(Value{2.5})), 2.5);
}

TEST(ToNumber, NearestDoubleAtTheEdges) {
  // Largest finite magnitude still converts; a tiny magnitude rounds to the nearest double.
  Value big = to_number(Value{std::string("1") + std::string(308, '0')});
  ASSERT_TRUE(is_real(big));
  EXPECT_EQ(std::get<double>(big), 1e308);
  // This is 1e-401, far below the smallest positive double of about 4.9e-324. Too small gives the
  // number zero, whereas too large leaves the text alone.
  Value tiny = to_number(Value{"0." + std::string(400, '0') + "1"});
  ASSERT_TRUE(is_real(tiny));
  EXPECT_EQ(std::get<double>(tiny), 0.0);
  // Values under about 2.2e-308 are held as subnormal doubles with fewer bits; they must still
  // come out as the nearest one and not be flushed to zero.
  Value denormal = to_number(Value{"0." + std::string(309, '0') + "1"});  // 1e-310
  ASSERT_TRUE(is_real(denormal));
  EXPECT_EQ(std::get<double>(denormal), 1e-310);
}

// match_numeric is written by hand, and the NUMERIC pattern run by ICU serves as its reference. A
// change to one needs the same change to the other, and new edge cases belong in the samples.
TEST(Numeric, HandMatcherAgreesWithThePattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::RegexPattern* raw =
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(std::string(NUMERIC)), 0, status);
  ASSERT_TRUE(U_SUCCESS(status));
  // compile hands ownership of the pattern to the caller, so it is wrapped as soon as the status
  // is known to be good.
  std::unique_ptr<icu::RegexPattern> pattern(raw);
  const std::string samples[] = {
      "1",   "-1", "1.5",          "-0.25",         "1.",  ".5", "--1", "1-",     "1.2.3",
      "",    "-",  "\u0967\u0968", "\u0967.\u0968", "1e5", " 1", "1 ",  "\u00B2", "\u2167",
      "12a", "٣.٤"};
  for (const auto& s : samples) {
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(icu::UnicodeString::fromUTF8(s), status));
    ASSERT_TRUE(U_SUCCESS(status));
    // matches asks for the whole text to fit, not a part of it, which is why " 1" and "1 " must be
    // refused by both.
    EXPECT_EQ(match_numeric(s), static_cast<bool>(m->matches(status))) << s;
  }
}

TEST(Pick, Table) {
  const Record rec = make_record({{"Sr. No.", std::string("1")},
                                  {"Company Name", std::string("ACME")},
                                  {"TAN of Deductor", std::string("MUMI10105E")}});
  // PAN occurs inside "Company": the earlier entry wins.
  EXPECT_EQ(std::get<std::string>(pick(rec, {"TAN", "PAN"})), "ACME");

  // The first entry of the record that holds any of the keywords wins. Swapping the keywords
  // changes nothing: both calls give "1", the value of the earlier entry.
  const Record totals = make_record(
      {{"Total Transaction Value", std::string("1")}, {"Total Amount Paid", std::string("2")}});
  EXPECT_EQ(std::get<std::string>(pick(totals, {"Total Amount", "Total Transaction"})), "1");
  EXPECT_EQ(std::get<std::string>(pick(totals, {"Total Transaction", "Total Amount"})), "1");

  // The first matching key decides even when its value is empty; the search does not go on to the
  // filled entry after it.
  const Record empty_first =
      make_record({{"Name of Deductor", std::string("")}, {"Name Of Deductee", std::string("X")}});
  EXPECT_EQ(std::get<std::string>(pick(empty_first, {"Name of", "Name Of"})), "");

  // An absent value is returned in the same way, so an absent result can mean either that no key
  // matched or that the matching entry had no value.
  const Record absent_first =
      make_record({{"Name of Deductor", Absent{}}, {"Name of X", std::string("X")}});
  EXPECT_TRUE(is_absent(pick(absent_first, {"Name of"})));

  // Labels beyond ASCII are matched through the full lower-case mapping.
  const Record hindi = make_record({{"\u0915\u0930 \u00C9TAT", std::string("1")},
                                    {"\u0928\u093E\u092E NAME", std::string("2")}});
  EXPECT_EQ(std::get<std::string>(pick(hindi, {"name"})), "2");
  EXPECT_EQ(std::get<std::string>(pick(hindi, {"\u00E9tat"})), "1");
  EXPECT_EQ(std::get<std::string>(pick(hindi, {""})), "1");  // an empty keyword is everywhere

  EXPECT_TRUE(is_absent(pick(Record{}, {"TAN"})));
  EXPECT_TRUE(is_absent(pick(rec, {"Acknowledgement"})));

  // Case-insensitive, with full lower-case mapping of non-ASCII keys.
  const Record upper = make_record({{"NAME OF DEDUCTOR", std::string("Y")}});
  EXPECT_EQ(std::get<std::string>(pick(upper, {"Name of"})), "Y");
  const Record dotted = make_record({{"\u0130STANBUL TAN", std::string("Z")}});
  // Full mapping turns U+0130 into i + U+0307, so a plain "istanbul" does not match.
  EXPECT_EQ(std::get<std::string>(pick(dotted, {"i\u0307stanbul"})), "Z");
  EXPECT_TRUE(is_absent(pick(dotted, {"istanbul"})));
}

// Setting "a" again replaces its value but leaves it ahead of "b". The keyword search takes the
// earliest match, so moving a key to the end would change its results.
TEST(Record, SettingAKeyAgainKeepsItsPlace) {
  Record r;
  record_set(r, "a", std::string("1"));
  record_set(r, "b", std::string("2"));
  record_set(r, "a", std::string("3"));
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].first, "a");
  EXPECT_EQ(std::get<std::string>(r.entries[0].second), "3");
  EXPECT_EQ(record_find(r, "c"), nullptr);
}

TEST(Text, CodePointsAndLowering) {
  // Three characters in five bytes, as the rupee sign alone takes three.
  EXPECT_EQ(code_points("₹ 1"), 3u);
  EXPECT_EQ(code_points("\xFF"), 1u);  // a malformed byte counts once
  // ASCII is counted in words of eight bytes: texts around and across those words, against a
  // count character by character.
  for (const std::string text :
       {"", "12345678", "123456789", "1234567\u20B9", "12345678\u20B9", "ABCDEFGHIJKLMNOP\xFF",
        "ABCDEFGH\xE2\x82", "\u0915\u0930 ABCDEFGHIJKLMNOPQRS",
        "ABCDEFGHIJ\u0915KLMNOPQRSTU\xC0"}) {
    std::size_t by_character = 0;
    // next_code_point moves i forward itself, so the loop counts calls and must not step i as
    // well.
    for (std::size_t i = 0; i < text.size(); ++by_character) next_code_point(text, i);
    EXPECT_EQ(code_points(text), by_character) << text;
  }
  // One character may become two, so lowering can change the number of characters in a text.
  EXPECT_EQ(to_lower("\u0130"), "i\u0307");
  EXPECT_EQ(to_lower("\u039F\u0394\u039F\u03A3"), "\u03BF\u03B4\u03BF\u03C2");  // final sigma
  EXPECT_EQ(digit_value(U'\u096A'), 4);
  EXPECT_EQ(digit_value(U'\u2167'), -1);  // Roman numeral eight is Nl, not Nd
}

TEST(Record, ManyEntriesKeepOrderAndReplaceInPlace) {
  // Past the size where records switch to a hash index, behaviour is the same.
  Record r;
  for (int i = 0; i < 100; ++i) record_set(r, "k" + std::to_string(i), std::string("v"));
  record_set(r, "k5", std::string("again"));
  record_set(r, "k40", std::string("again"));
  // The copy is changed after the records have grown, and r must still give "v" for "k99": a copy
  // may share neither entries nor index with its source.
  Record copy = r;
  record_set(copy, "k99", std::string("copy"));
  ASSERT_EQ(r.entries.size(), 100u);
  // A replaced key must still stand at its old position, so an index into the entries remains
  // right.
  EXPECT_EQ(r.entries[40].first, "k40");
  EXPECT_EQ(std::get<std::string>(*record_find(r, "k5")), "again");
  EXPECT_EQ(std::get<std::string>(*record_find(r, "k40")), "again");
  EXPECT_EQ(std::get<std::string>(*record_find(r, "k99")), "v");
  EXPECT_EQ(std::get<std::string>(*record_find(copy, "k99")), "copy");
  EXPECT_EQ(record_find(r, "k100"), nullptr);
}
