// Finding the header row: the usual names compared loosely, and the user's names over them.
#include <gtest/gtest.h>

#include "books/books.h"
#include "files.h"

namespace form26as::testing {
namespace {

TEST(BooksColumns, UsualNamesAreComparedLoosely) {
  ScratchDir dir;
  const Books books = read_books(dir.write("register.csv",
                                           "  Tan No.: | NAME  OF   Deductor | Date of Deduction "
                                           "| TDS Amount (Rs.) | Section Code\n"
                                           "BLRA12345B|Acme|01-06-2024|1,000|194C\n"));
  EXPECT_EQ(books.header_row, 1u);
  ASSERT_EQ(books.lines.size(), 1u);
  EXPECT_EQ(books.lines[0].tan, "BLRA12345B");
  EXPECT_EQ(books.lines[0].party, "Acme");
  EXPECT_EQ(books.lines[0].section, "194C");
  EXPECT_EQ(books.lines[0].tax, 100000);
}

TEST(BooksColumns, UserNamesGoOverTheTable) {
  ScratchDir dir;
  // "TDS" is the usual name of the tax, but the user says the tax is "TDS Recd" and "TDS" here
  // is a rate; "Amount" becomes the date column's name, so it is no longer the amount.
  const std::string path = dir.write("custom.csv",
                                     "Customer,Amount,TDS,TDS Recd\n"
                                     "Acme,01-06-2024,10,250.00\n");
  EXPECT_THROW(read_books(path, {std::nullopt, parse_column_names("party=Nobody")}),
               BooksFileError);
  BooksOptions options;
  options.columns = parse_column_names("tds=tds recd,date=Amount");
  const Books books = read_books(path, options);
  ASSERT_EQ(books.lines.size(), 1u);
  EXPECT_EQ(books.lines[0].tax, 25000);
  EXPECT_EQ(books.lines[0].date, (Date{2024, 6, 1}));
  EXPECT_EQ(books.lines[0].amount, std::nullopt);
  EXPECT_EQ(books.lines[0].party, "Acme");
}

TEST(BooksColumns, NamedColumnMissingIsNamedInTheFailure) {
  ScratchDir dir;
  const std::string path = dir.write("custom.csv", "Customer,Doc Date,TDS\nAcme,01-06-2024,10\n");
  BooksOptions options;
  options.columns = parse_column_names("tds=TDS Recd");
  try {
    read_books(path, options);
    FAIL() << "no BooksFileError";
  } catch (const BooksFileError& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("date and tds (\"TDS Recd\") (or debit and credit) are missing"),
              std::string::npos)
        << message;
  }
}

}  // namespace
}  // namespace form26as::testing
