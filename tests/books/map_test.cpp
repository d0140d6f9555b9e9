// The map of party names to TANs, with and without a header row.
#include <gtest/gtest.h>

#include "books/books.h"
#include "files.h"

namespace form26as::testing {
namespace {

// Drops the row number, which depends on the layout, so that all the files can be compared with
// one list.
std::vector<std::pair<std::string, std::string>> pairs(const std::vector<MapEntry>& map) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const MapEntry& e : map) out.emplace_back(e.party, e.tan);
  return out;
}

// TANs and PANs are expected in capitals, although header.csv has "abcde1234f".
const std::vector<std::pair<std::string, std::string>> EXPECTED = {
    {"Acme Industries, North", "BLRA12345B"}, {"Mr Sharma", "ABCDE1234F"}};

TEST(BooksMap, WithAndWithoutAHeaderRow) {
  ScratchDir dir;
  const struct {
    const char* name;
    const char* text;
  } CASES[] = {
      {"header.csv",
       "Party Name,TAN\n\"Acme Industries, North\",BLRA12345B\nMr Sharma,abcde1234f\n"},
      // Without a header the TAN column is the one whose cells read as TANs, here the first.
      {"bare.csv", "BLRA12345B;Acme Industries, North\n\nABCDE1234F;Mr Sharma\n"},
      {"reversed.csv",
       "TAN No\tCustomer\nBLRA12345B\tAcme Industries, North\nABCDE1234F\tMr Sharma\n"},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pairs(read_books_map(dir.write(c.name, c.text))), EXPECTED);
  }
  using S = std::string;
  const std::string xlsx = write_xlsx(
      dir.file("map.xlsx"),
      {{S("Acme Industries, North"), S("BLRA12345B")}, {S("Mr Sharma"), S("ABCDE1234F")}});
  const std::vector<MapEntry> map = read_books_map(xlsx);
  EXPECT_EQ(pairs(map), EXPECTED);
  // With no header the first entry is row 1, so the second is row 2; a header row would make it 3.
  EXPECT_EQ(map[1].row, 2u);
}

// A bad TAN refuses the whole map, whereas a register keeps such a row. The row named is 3 because
// the header counts as row 1.
TEST(BooksMap, ARowWithoutAUsableTanIsNamed) {
  ScratchDir dir;
  const std::string path = dir.write("map.csv", "Party,TAN\nAcme,BLRA12345B\nBeta,BLRA1234\n");
  try {
    read_books_map(path);
    // Reached only when nothing was thrown, so a map read without complaint fails the test.
    FAIL() << "no BooksFileError";
  } catch (const BooksFileError& e) {
    EXPECT_NE(std::string(e.what()).find("map.csv row 3: \"BLRA1234\" is not a TAN or PAN"),
              std::string::npos)
        << e.what();
  }
  // With a party column alone there is no TAN to map to, so the file is refused.
  EXPECT_THROW(read_books_map(dir.write("names.csv", "Party\nAcme\n")), BooksFileError);
}

}  // namespace
}  // namespace form26as::testing
