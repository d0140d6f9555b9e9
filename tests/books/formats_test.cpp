// The same small ledger (a Tally export: title rows, Date | Particulars | Vch Type | Vch No. |
// Debit | Credit, opening and closing balances) written in every format the books may come in,
// each read to the same lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/books.h"
#include "files.h"

namespace form26as::testing {
namespace {

struct Expected {
  // Counted from 1 over the whole sheet, so titles and blank rows take numbers too.
  std::size_t row;
  Date date;
  std::string party;
  // In paise, with a debit positive and a credit negative: 1,500.00 in Debit is 150000 and 500.00
  // in Credit is -50000.
  Paise tax;
};

// Rows 1-3 titles, 4 blank, 5 header, 6 opening balance, 7-9 entries, 10 blank, 11 an entry,
// 12 closing balance.
const std::vector<Expected> LEDGER = {
    {7, {2024, 5, 15}, "Infosys Limited", 150000},
    {8, {2024, 7, 20}, "Soci\u00e9t\u00e9 G\u00e9n\u00e9rale", 234567},
    {9, {2024, 10, 3}, "M\u00fcller & Co", -50000},
    {11, {2025, 1, 1}, "Tata Consultancy Services Ltd", 123456789},
};

// Every format is held to this one check, row numbers included, so each form must put its rows in
// the same places as LEDGER says.
void expect_ledger(const Books& books) {
  EXPECT_EQ(books.header_row, 5u);
  // Only rows below the header count: rows 6 to 12 are seven, four are entries and three are
  // skipped. The titles and blank row 4 are not among them.
  EXPECT_EQ(books.skipped_rows, 3u);  // opening balance, the blank row, closing balance
  // A wrong count ends this helper before lines is indexed past its end. It returns only from
  // here; the calling test goes on.
  ASSERT_EQ(books.lines.size(), LEDGER.size());
  for (std::size_t i = 0; i < LEDGER.size(); ++i) {
    const BooksLine& line = books.lines[i];
    SCOPED_TRACE(LEDGER[i].party);
    EXPECT_EQ(line.row, LEDGER[i].row);
    EXPECT_EQ(line.date, LEDGER[i].date);
    EXPECT_EQ(line.party, LEDGER[i].party);
    EXPECT_EQ(line.tax, LEDGER[i].tax);
    // The ledger has no TAN column, and that alone must not be reported as a problem.
    EXPECT_EQ(line.tan, "");
    EXPECT_EQ(line.problem, "");
  }
}

// Four lines, so that the header of the forms that use them falls on row 5. The commas pad each
// title to the six columns of the table.
const std::string TITLES =
    "ABC Traders Pvt Ltd,,,,,\nTDS Receivable,,,,,\n1-Apr-2024 to 31-Mar-2025,,,,,\n,,,,,\n";

// One file to write and the format it must be recognised as.
struct TextForm {
  const char* name;
  std::string bytes;
  BooksFormat format;
};

// Each form writes dates and amounts its own way; all mean the same ledger.
std::vector<TextForm> text_forms() {
  // Amounts with grouping commas are quoted, since the comma also parts the cells. The titles end
  // in LF and the rest in CRLF, so both line ends occur in one file.
  const std::string comma =
      TITLES +
      "Date,Particulars,Vch Type,Vch No.,Debit,Credit\r\n"
      ",Opening Balance,,,\"10,000.00\",\r\n"
      "15-05-2024,Infosys Limited,Journal,12,\"1,500.00\",\r\n"
      "20-07-2024,Soci\u00e9t\u00e9 G\u00e9n\u00e9rale,Journal,13,\"2,345.67\",\r\n"
      "03-10-2024,M\u00fcller & Co,Journal,14,,500.00\r\n"
      "\r\n"
      "01-01-2025,Tata Consultancy Services Ltd,Journal,15,\"12,34,567.89\",\r\n"
      ",Closing Balance,,,,\"12,38,913.56\"\r\n";
  // The credit of 500 stands here in the Debit column as "(500.00)" and must still give -50000.
  // Row 10 is a row of empty cells instead of an empty line, and counts as blank all the same.
  // Amounts need no quotes, as the semicolon parts the cells.
  const std::string semicolon =
      "ABC Traders Pvt Ltd\nTDS Receivable\n1-Apr-2024 to 31-Mar-2025\n\n"
      "Date;Particulars;Vch Type;Vch No.;Debit (Rs.);Credit (Rs.)\n"
      ";OPENING BALANCE;;;10,000.00;\n"
      "15-May-24;Infosys Limited;Journal;12;Rs. 1,500.00;\n"
      "20-jul-2024;Soci\u00e9t\u00e9 G\u00e9n\u00e9rale;Journal;13;\u20b92,345.67;\n"
      "3-Oct-2024;M\u00fcller & Co;Journal;14;(500.00);\n"
      ";;;;;\n"
      "1-Jan-25;Tata Consultancy Services Ltd;Journal;15;12,34,567.89;\n"
      ";closing balance;;;;12,38,913.56\n";
  // Windows-1252: é is E9, ü is FC.
  const std::string cp1252 = TITLES +
                             "Date,Particulars,Vch Type,Vch No.,Debit,Credit\r\n"
                             ",Opening Balance,,,10000,\r\n"
                             "15/05/2024,Infosys Limited,Journal,12,1500,\r\n"
                             "20/07/2024,Soci\xe9t\xe9 G\xe9n\xe9rale,Journal,13,2345.67,\r\n"
                             "03/10/2024,M\xfcller & Co,Journal,14,,500\r\n"
                             "\r\n"
                             "01/01/2025,Tata Consultancy Services Ltd,Journal,15,1234567.89,\r\n"
                             ",Closing Balance,,,,1238913.56\r\n";
  // Dotted and year-first dates are mixed, so the date form has to be found cell by cell. This
  // text is written only as UTF-16, below.
  const std::string tsv =
      "ABC Traders Pvt Ltd\nTDS Receivable\n1-Apr-2024 to 31-Mar-2025\n\n"
      "Date\tParticulars\tVch Type\tVch No.\tDebit\tCredit\n"
      "\tOpening Balance\t\t\t10000.00\t\n"
      "15.05.2024\tInfosys Limited\tJournal\t12\t1500.00\t\n"
      "2024-07-20\tSoci\u00e9t\u00e9 G\u00e9n\u00e9rale\tJournal\t13\t2345.67\t\n"
      "03.10.2024\tM\u00fcller & Co\tJournal\t14\t\t500.00\n"
      "\t\t\t\t\t\n"
      "01.01.2025\tTata Consultancy Services Ltd\tJournal\t15\t1234567.89\t\n"
      "\tClosing Balance\t\t\t\t1238913.56\n";
  // The byte order mark tells the two UTF-16 forms apart: FF FE for little endian, FE FF for big.
  // The Windows-1252 form has no mark, but its E9 followed by "t" is not valid UTF-8.
  return {
      {"comma.csv", comma, BooksFormat::text},
      {"bom.csv", "\xEF\xBB\xBF" + comma, BooksFormat::text},
      {"semicolon.csv", semicolon, BooksFormat::text},
      {"windows1252.csv", cp1252, BooksFormat::text},
      {"utf16le.txt", utf16(tsv, true), BooksFormat::text},
      {"utf16be.txt", utf16(tsv, false), BooksFormat::text},
  };
}

TEST(BooksFormats, EveryTextFormReadsTheSameLedger) {
  ScratchDir dir;
  for (const TextForm& form : text_forms()) {
    SCOPED_TRACE(form.name);
    // Each form has its own name, so all can share one folder. The write has closed the file
    // before the read opens it.
    const Books books = read_books(dir.write(form.name, form.bytes));
    EXPECT_EQ(books.format, form.format);
    expect_ledger(books);
  }
}

// The ledger as typed cells. An empty row writes no cells at all, yet the rows after it must keep
// their numbers: the Infosys entry is row 7 because row 4 still counts. Rows may also end early,
// as the opening balance does after Debit.
std::vector<XRow> tally_rows() {
  using S = std::string;
  return {
      {S("ABC Traders Pvt Ltd")},
      {S("TDS Receivable")},
      {S("1-Apr-2024 to 31-Mar-2025")},
      {},
      {S("Date"), S("Particulars"), S("Vch Type"), S("Vch No."), S("Debit"), S("Credit")},
      {Blank{}, S("Opening Balance"), Blank{}, Blank{}, 10000.0},
      {Date{2024, 5, 15}, S("Infosys Limited"), S("Journal"), 12.0, 1500.0},
      {Date{2024, 7, 20}, S("Soci\u00e9t\u00e9 G\u00e9n\u00e9rale"), S("Journal"), 13.0, 2345.67},
      {Date{2024, 10, 3}, S("M\u00fcller & Co"), S("Journal"), 14.0, Blank{}, 500.0},
      {},
      {Date{2025, 1, 1}, S("Tata Consultancy Services Ltd"), S("Journal"), 15.0, 1234567.89},
      {Blank{}, S("Closing Balance"), Blank{}, Blank{}, Blank{}, 1238913.56},
  };
}

TEST(BooksFormats, TallyXlsxWithDateCellsAndAHiddenFirstSheet) {
  ScratchDir dir;
  // Saved as .csv: the format is found by content.
  const std::string path = write_xlsx(dir.file("ledger.csv"), tally_rows(), "Ledger", {"Notes"});
  // The hidden "Notes" sheet comes first and holds only "not this one", so reading it would find
  // no header.
  const Books books = read_books(path);
  EXPECT_EQ(books.format, BooksFormat::xlsx);
  expect_ledger(books);
}

TEST(BooksFormats, TheSameWorkbookSavedAsXlsByLibreOffice) {
  // A missing converter skips the test and does not fail it, as the other formats do not depend on
  // it.
  if (!have_soffice()) GTEST_SKIP() << "soffice is not installed";
  ScratchDir dir;
  const std::string xlsx = write_xlsx(dir.file("ledger.xlsx"), tally_rows());
  // LibreOffice keeps the file's stem, so the result is ledger.xls in the same folder. Without it
  // the read below would only report a missing file.
  ASSERT_TRUE(soffice_convert(xlsx, "xls", dir.path));
  const Books books = read_books(dir.file("ledger.xls"));
  EXPECT_EQ(books.format, BooksFormat::xls);
  expect_ledger(books);
}

TEST(BooksFormats, QuotedLineBreaksKeepLaterRowsNumbersAndEveryRowIsKept) {
  ScratchDir dir;
  const std::string path =
      dir.write("register.csv",
                "TAN,Party,Date,TDS,Section\n"
                "blra12345b,\"Acme\nIndustries, \"\"North\"\"\",01-06-2024,100,"
                "194C\n"
                "ABCDE1234F,Beta,2-Jun-2024,200.50,194J\n"
                "N/A,Gamma,31-02-2024,abc,194J\n"
                "BLRA12345B,Delta,,75,\n");
  const Books books = read_books(path);
  ASSERT_EQ(books.lines.size(), 4u);
  EXPECT_EQ(books.lines[0].row, 2u);
  // Inside quotes the line break and the comma are text, and a doubled quote stands for one.
  EXPECT_EQ(books.lines[0].party, "Acme\nIndustries, \"North\"");
  EXPECT_EQ(books.lines[0].tan, "BLRA12345B");
  EXPECT_EQ(books.lines[0].section, "194C");
  EXPECT_EQ(books.lines[1].row, 4u);            // the quoted line break took line 3
  EXPECT_EQ(books.lines[1].tan, "ABCDE1234F");  // a PAN in the TAN's place
  EXPECT_EQ(books.lines[1].tax, 20050);
  // Unreadable rows stay, with the reason; a TAN column's other text counts as no TAN.
  EXPECT_EQ(books.lines[2].row, 5u);
  EXPECT_EQ(books.lines[2].tan, "");
  EXPECT_EQ(books.lines[2].date, std::nullopt);
  EXPECT_EQ(books.lines[2].tax, std::nullopt);
  // The problem must name both bad cells, the date and the tax, and not stop at the first.
  EXPECT_NE(books.lines[2].problem.find("31-02-2024"), std::string::npos);
  EXPECT_NE(books.lines[2].problem.find("abc"), std::string::npos);
  EXPECT_EQ(books.lines[3].row, 6u);
  // A missing date does not cost the row its tax: 75 is still read as 7500 paise.
  EXPECT_EQ(books.lines[3].tax, 7500);
  EXPECT_NE(books.lines[3].problem.find("no date"), std::string::npos);
}

// A CR alone inside a line of an LF file (pasted from elsewhere) is no line break: the row stays
// whole and every row keeps its line's number (the row after it was numbered 0 once).
TEST(BooksFormats, AStrayCarriageReturnSplitsNoRow) {
  ScratchDir dir;
  const std::string path = dir.write("ledger.csv",
                                     "Date,Party,TAN,TDS\r\n"
                                     "01-05-2024,Acme\rTraders,AAAAA1000A,\"25,001.00\"\r\n"
                                     "02-05-2024,\"Beta\"\r,BBBBB2000B,10\r\r\n"
                                     "03-05-2024,Gamma,CCCCC3000C,20\n");
  const Books books = read_books(path);
  ASSERT_EQ(books.lines.size(), 3u);
  EXPECT_EQ(books.lines[0].row, 2u);
  // Inside an unquoted cell the CR is kept as part of the text.
  EXPECT_EQ(books.lines[0].party, "Acme\rTraders");
  EXPECT_EQ(books.lines[0].tax, 2500100);
  EXPECT_EQ(books.lines[1].row, 3u);
  // Here the CR follows the closing quote and is dropped, as is the spare one before this row's
  // CRLF, so the tax still reads as 10.00.
  EXPECT_EQ(books.lines[1].party, "Beta");
  EXPECT_EQ(books.lines[1].tax, 1000);
  EXPECT_EQ(books.lines[2].row, 4u);
  EXPECT_EQ(books.lines[2].tan, "CCCCC3000C");
  for (const BooksLine& line : books.lines) EXPECT_EQ(line.problem, "") << line.row;
}

TEST(BooksFormats, NamedSheetAndOptionalAmountColumn) {
  ScratchDir dir;
  using S = std::string;
  // There is no party column; the TAN identifies the deductor. Two headers contain "Amount", and
  // each must go to its own field.
  const std::string path = write_xlsx(
      dir.file("register.xlsx"),
      {{S("Deductor TAN"), S("Invoice Date"), S("Gross Amount"), S("TDS Amount (\u20b9)")},
       {S("MUMB54321C"), Date{2024, 4, 1}, 100000.0, 10000.0},
       {S("MUMB54321C"), S("01-04-2024"), S("n/a"), 0.285}},
      "FY 2024-25", {"Old"});
  BooksOptions options;
  options.sheet = "fy 2024-25";  // case does not matter
  const Books books = read_books(path, options);
  ASSERT_EQ(books.lines.size(), 2u);
  // Rupees become paise: 100000.0 is 10000000, and the tax of 10000.0 is 1000000.
  EXPECT_EQ(books.lines[0].amount, 10000000);
  EXPECT_EQ(books.lines[0].tax, 1000000);
  EXPECT_EQ(books.lines[1].date, (Date{2024, 4, 1}));  // a date written as text
  EXPECT_EQ(books.lines[1].amount, std::nullopt);      // unreadable, but optional: no problem
  EXPECT_EQ(books.lines[1].tax, 29);                   // 0.285 rounds as Excel shows it
  EXPECT_EQ(books.lines[1].problem, "");
}

}  // namespace
}  // namespace form26as::testing
