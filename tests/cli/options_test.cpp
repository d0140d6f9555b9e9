/*
 * Checks the command line's two pure ends: turning arguments into options and output paths, and
 * turning a finished conversion into JSON or text. The option tests pass argument lists straight
 * to the parser, without a program name in front, and expect either filled fields or a UsageError.
 * The report tests build results by hand, so no PDF is read and no workbook is written.
 */
#include "cli/options.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/report.h"

using namespace form26as;
using namespace form26as::cli;

TEST(Options, Accepted) {
  Options o = parse_options({"a.pdf", "-o", "x.xlsx", "-q", "--json"});
  EXPECT_EQ(o.inputs, std::vector<std::string>{"a.pdf"});
  EXPECT_EQ(o.output, "x.xlsx");
  EXPECT_TRUE(o.quiet && o.json);
  EXPECT_EQ(output_for(o, "a.pdf"), "x.xlsx");

  // With --out-dir only the stem of the statement's name survives: dir/B.PDF loses its folder and
  // its upper-case extension and becomes out/B_26AS.xlsx. With neither -o nor --out-dir, the
  // workbook goes beside the statement.
  Options batch =
      parse_options({"a.pdf", "dir/B.PDF", "--out-dir", "out", "-j2", "--password-stdin"});
  EXPECT_EQ(batch.jobs, 2);
  EXPECT_TRUE(batch.password_stdin);
  EXPECT_EQ(output_for(batch, "dir/B.PDF"), "out/B_26AS.xlsx");
  EXPECT_EQ(output_for(parse_options({"dir/c.pdf"}), "dir/c.pdf"), "dir/c_26AS.xlsx");

  // After "--" a leading dash no longer marks an option, so a file named -odd.pdf can still be
  // given.
  Options dashes = parse_options({"--", "-odd.pdf"});
  EXPECT_EQ(dashes.inputs, std::vector<std::string>{"-odd.pdf"});
  EXPECT_TRUE(parse_options({"--help"}).help);
}

TEST(Options, Refused) {
  // Besides malformed values, this holds combinations whose parts are each valid alone: one -o for
  // two statements, two password sources, and -o together with --out-dir.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.pdf", "b.pdf", "-o", "x.xlsx"},
      {"a.pdf", "-o"},
      {"a.pdf", "-j", "0"},
      {"a.pdf", "-j", "two"},
      {"a.pdf", "--password-file", "f", "--password-stdin"},
      {"a.pdf", "--frobnicate"},
      {"a.pdf", "-o", "x", "--out-dir", "d"},
      {""},
  };
  for (const auto& args : cases) {
    EXPECT_THROW(parse_options(args), UsageError) << ::testing::PrintToString(args);
  }
}

TEST(Options, PasswordArgumentIsRefusedWithoutEchoingIt) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"a.pdf", "--password", "16061977"},
                                                                {"a.pdf", "--password=16061977"},
                                                                {"a.pdf", "-p", "16061977"}}) {
    try {
      parse_options(args);
      // Reached only when nothing was thrown; without it, an accepted password would pass
      // unnoticed.
      ADD_FAILURE() << "accepted a password argument";
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()).find("16061977"), std::string::npos);
    }
  }
}

TEST(Report, JsonKeepsTheKindsOfTotalApart) {
  ConversionResult r;
  r.meta = {
      {"PAN", "ABCDE1234F"}, {"Address", std::nullopt}, {"Name of Assessee", "A \"B\"\n\u20B9"}};
  r.rows.push_back({"I", "Tax Deducted at Source", std::int64_t{2}, 4, 17000.5, "Credit"});
  r.rows.push_back(
      {"X", "TDS / TCS Defaults", std::string("-"), 1, std::string("NIL"), "Default payable"});
  r.rows.push_back({"X", "TDS / TCS Defaults", std::string("-"), 1, Absent{}, "Default payable"});
  // In doubles this sum is 0.30000000000000004, so a report shortened to 0.3 would fail the exact
  // comparison below.
  r.credit = 0.1 + 0.2;
  Outcome o{"in.pdf", "out.xlsx", r, ""};
  auto j = nlohmann::json::parse(json_report(o));
  EXPECT_EQ(j["meta"]["PAN"], "ABCDE1234F");
  EXPECT_TRUE(j["meta"]["Address"].is_null());
  EXPECT_EQ(j["meta"]["Name of Assessee"], "A \"B\"\n\u20B9");
  EXPECT_EQ(j["summary"][0]["parties"], 2);
  EXPECT_EQ(j["summary"][0]["total"].get<double>(), 17000.5);
  EXPECT_EQ(j["summary"][1]["parties"], "-");
  EXPECT_EQ(j["summary"][1]["total"], "NIL");
  EXPECT_TRUE(j["summary"][2]["total"].is_null());
  EXPECT_EQ(j["credit"].get<double>(), 0.1 + 0.2);  // unrounded, round-trips exactly
  EXPECT_EQ(j["output"], "out.xlsx");

  Outcome failed{"bad.pdf", "bad_26AS.xlsx", std::nullopt, "NotAPdf: bad.pdf is not a PDF"};
  EXPECT_EQ(nlohmann::json::parse(json_report(failed))["error"], "NotAPdf: bad.pdf is not a PDF");
}

TEST(Report, TextShowsRowsCreditAndPath) {
  ConversionResult r;
  r.meta = {{"Name of Assessee", "ACME LTD"}, {"PAN", "ABCDE1234F"}};
  // The text report rounds to two decimals and groups the last three digits, then pairs:
  // 1234567.891 becomes 12,34,567.89.
  r.rows.push_back({"I", "Tax Deducted at Source", std::int64_t{2}, 4, 1234567.891, "Credit"});
  r.credit = 1234567.891;
  std::string text = text_report(Outcome{"in.pdf", "out.xlsx", r, ""});
  EXPECT_NE(text.find("Name of Assessee: ACME LTD"), std::string::npos);
  EXPECT_NE(text.find("\u20B9 12,34,567.89  Credit"), std::string::npos) << text;
  EXPECT_NE(text.find("Total Tax Credit (I+IV+VI): \u20B9 12,34,567.89"), std::string::npos);
  EXPECT_NE(text.find("Saved to: out.xlsx"), std::string::npos);
}
