// Books files that cannot be used: each failure names the file (and the row or sheet where there
// is one) and says what to do.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "books/books.h"
#include "files.h"

namespace form26as::testing {
namespace {

// Runs the read and hands back the text of its BooksFileError. Exceptions of other types are not
// caught and fail the test.
std::string failure(const std::function<void()>& read) {
  try {
    read();
  } catch (const BooksFileError& e) {
    return e.what();
  }
  // None of the parts the tests look for occurs in this text, so a read that wrongly succeeds
  // fails the caller's search and shows up in its message.
  return "(no BooksFileError)";
}

// An OLE2 file whose directory names the streams of Office's password encryption.
std::string encrypted_xlsx() {
  std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  // The names start at offset 1024, after the signature and zeros; there are no real directory
  // entries around them.
  bytes.resize(1024, '\0');
  for (const std::string_view name : {"EncryptionInfo", "EncryptedPackage"}) {
    // OLE2 keeps names in UTF-16LE, so each ASCII letter is followed by a zero byte: "E" becomes
    // 45 00.
    for (const char c : name) bytes += std::string{c, '\0'};
    bytes += std::string(2, '\0');
  }
  bytes.resize(4096, '\0');
  return bytes;
}

// Every byte is kept, zeros and line ends too. A file that cannot be opened gives an empty string;
// the locked.xls case then writes nothing and its password message is not found.
std::string data_file(const std::string& name) {
  std::ifstream in(std::string(FORM26AS_BOOKS_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BooksErrors, EachNamesTheFileAndWhatToDo) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("folder.csv"));
  using S = std::string;
  write_xlsx(dir.file("sheets.xlsx"), {{S("Date"), S("Party"), S("TDS")}}, "Ledger", {"Notes"});
  const struct {
    std::string file;
    // Bytes holding zeros need an explicit length, or the string would end at the first zero. The
    // PNG case has 16: 8 of signature, 4 of chunk length, 4 of "IHDR".
    std::string bytes;  // written unless the file is there already
    std::vector<std::string> says;
  } CASES[] = {
      {"missing.csv", "", {"missing.csv does not exist", "Check"}},
      {"folder.csv", "", {"folder.csv is a folder", "Choose"}},
      {"empty.csv", "", {"empty.csv is empty", "Export"}},
      {"picture.csv",
       std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
       {"picture.csv is not a CSV, XLSX or XLS file", "Export"}},
      {"noise.csv",
       std::string(200, '\x01') + "Date,Party,TDS\n",
       {"noise.csv is not a CSV, XLSX or XLS file"}},
      {"broken.xlsx",
       std::string("PK\x03\x04", 4) + std::string(100, 'x'),
       {"broken.xlsx is a damaged XLSX workbook", "save it again"}},
      {"broken.xls",
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, 'x'),
       {"broken.xls is a damaged XLS workbook", "save it again"}},
      {"locked.xlsx", encrypted_xlsx(), {"locked.xlsx is protected by a password", "without"}},
      {"locked.xls", data_file("locked.xls"), {"locked.xls is protected by a password", "without"}},
      {"noheader.csv",
       "Ledger of ABC\nDate,Party,Amount\n01-04-2024,X,100\n",
       {"noheader.csv has no header row", "tds (or debit and credit) is missing",
        "Row 2 has \"Date\", \"Party\", \"Amount\"", "--books-columns"}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.file);
    // Empty bytes leave the path alone, so missing.csv stays absent and folder.csv stays a folder.
    // Only empty.csv must exist with nothing in it.
    if (!c.bytes.empty() || c.file == "empty.csv") dir.write(c.file, c.bytes);
    const std::string message = failure([&] { read_books(dir.file(c.file)); });
    for (const std::string& part : c.says)
      EXPECT_NE(message.find(part), std::string::npos) << message;
  }
  BooksOptions options;
  options.sheet = "Summary";
  const std::string message = failure([&] { read_books(dir.file("sheets.xlsx"), options); });
  EXPECT_NE(message.find("sheets.xlsx has no sheet \"Summary\""), std::string::npos) << message;
  // The sheets are listed in workbook order, the hidden one included, so "Notes" comes before
  // "Ledger".
  EXPECT_NE(message.find("\"Notes\", \"Ledger\""), std::string::npos) << message;
  // The hidden first sheet is passed over when no sheet is named.
  EXPECT_EQ(read_books(dir.file("sheets.xlsx")).header_row, 1u);
}

// An XLSX file is itself a ZIP, so a sound archive has to be told from a workbook by its entries,
// not by its signature.
TEST(BooksErrors, AZipThatIsNoWorkbook) {
  ScratchDir dir;
  const std::string path = dir.file("archive.xlsx");
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  // The text must outlive zip_close, because libzip reads the buffer only then; the last argument
  // of 0 below tells it not to free the buffer.
  static const char TEXT[] = "not a workbook";
  zip_source_t* source = zip_source_buffer(zip, TEXT, sizeof TEXT - 1, 0);
  ASSERT_GE(zip_file_add(zip, "content.xml", source, ZIP_FL_OVERWRITE), 0);
  // The archive reaches the disk here, so the read has to come after it.
  ASSERT_EQ(zip_close(zip), 0);
  const std::string message = failure([&] { read_books(path); });
  EXPECT_NE(message.find("archive.xlsx is not a CSV, XLSX or XLS file"), std::string::npos)
      << message;
}

TEST(BooksErrors, BadColumnNamings) {
  const struct {
    const char* naming;
    const char* says;
  } CASES[] = {
      {"tds", "has no '='"},
      {"tax=TDS Recd", "\"tax\" is not a column role"},
      {"tds=A,tds=B", "named twice"},
      {"tds=", "no header text"},
      {"", "empty"},
      {"tds=A,,date=B", "empty"},
  };
  for (const auto& c : CASES) {
    try {
      parse_column_names(c.naming);
      // ADD_FAILURE records the miss and goes on to the next naming; FAIL would leave the test.
      ADD_FAILURE() << "no BadColumnNames for " << c.naming;
    } catch (const BadColumnNames& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // Spaces around role and header go and the role is lowered to "tds", but "TDS Recd" keeps its
  // case and inner space. One trailing comma is allowed, unlike the empty entry in
  // "tds=A,,date=B".
  const std::vector<ColumnName> good = parse_column_names(" TDS = TDS Recd , date=Doc Date,");
  EXPECT_EQ(good, (std::vector<ColumnName>{{"tds", "TDS Recd"}, {"date", "Doc Date"}}));
}

}  // namespace
}  // namespace form26as::testing
