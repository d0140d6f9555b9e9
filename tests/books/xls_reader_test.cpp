// XLS workbooks read through the helper process: its reply read back exactly, or refused when it
// is not well-formed; a helper that fails, dies, lingers or babbles makes the workbook damaged;
// a workbook FreeXL mishandles is refused, never more.
#include "books/xls_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "files.h"

namespace form26as {
namespace {

using testing::ScratchDir;

Table sample_table() {
  Table t;
  t.file = "ledger.xls";
  t.format = BooksFormat::xls;
  TableRow header{1, {}};
  for (const char* text : {"Date", "Particulars", "Debit"}) {
    Cell c;
    c.column = header.cells.size();
    c.text = text;
    header.cells.push_back(c);
  }
  TableRow line{3, {}};
  Cell date;
  date.kind = Cell::Kind::date;
  date.text = "2024-04-01";
  date.date = {2024, 4, 1};
  Cell party;
  party.column = 1;
  party.text = "Sahyadri Bank \xE0\xA4\x95 \"quoted\"";
  Cell amount;
  amount.column = 2;
  amount.kind = Cell::Kind::number;
  amount.number = -1234.565;
  amount.text = "-1234.565";
  line.cells = {date, party, amount};
  t.rows = {header, TableRow{2, {}}, line};
  return t;
}

void expect_same(const Table& a, const Table& b) {
  ASSERT_EQ(a.rows.size(), b.rows.size());
  for (std::size_t r = 0; r < a.rows.size(); ++r) {
    EXPECT_EQ(a.rows[r].number, b.rows[r].number);
    ASSERT_EQ(a.rows[r].cells.size(), b.rows[r].cells.size());
    for (std::size_t c = 0; c < a.rows[r].cells.size(); ++c) {
      const Cell &x = a.rows[r].cells[c], &y = b.rows[r].cells[c];
      EXPECT_EQ(x.column, y.column);
      EXPECT_EQ(x.kind, y.kind);
      EXPECT_EQ(x.text, y.text);
      EXPECT_EQ(x.number, y.number);
      EXPECT_EQ(x.date, y.date);
    }
  }
}

TEST(XlsReply, ReadsBackWhatWasWrittenAndNothingElse) {
  const Table table = sample_table();
  const std::string reply = encode_table(table);
  const std::optional<Table> back = decode_reply(reply, "ledger.xls");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->file, "ledger.xls");
  EXPECT_EQ(back->format, BooksFormat::xls);
  expect_same(table, *back);

  // Cut anywhere, or with a byte more, the reply is not one.
  for (std::size_t size = 0; size < reply.size(); ++size)
    EXPECT_FALSE(decode_reply(reply.substr(0, size), "ledger.xls")) << size;
  EXPECT_FALSE(decode_reply(reply + "x", "ledger.xls"));
  // A count of rows no reply could hold, a cell of no kind, a date that does not exist.
  std::string many = reply;
  many[22] = '\xFF';
  EXPECT_FALSE(decode_reply(many, "ledger.xls"));
  Table odd = table;
  odd.rows[2].cells[0].date = {2023, 2, 29};
  EXPECT_FALSE(decode_reply(encode_table(odd), "ledger.xls"));
  std::string kind = encode_table(table);
  const std::size_t first_kind = 21 + 1 + 8 + 8 + 8 + 8;  // magic, kind, rows, row, cells, column
  kind[first_kind] = '\x07';
  EXPECT_FALSE(decode_reply(kind, "ledger.xls"));

  // A refusal carries the helper's message.
  try {
    decode_reply(encode_refusal("ledger.xls is protected by a password."), "ledger.xls");
    ADD_FAILURE() << "a refusal read as a table";
  } catch (const BooksFileError& e) {
    EXPECT_STREQ(e.what(), "ledger.xls is protected by a password.");
  }
}

// A helper written by the test: a shell script.
std::string script(const ScratchDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.write(name, "#!/bin/sh\n" + body + "\n");
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(XlsReader, AHelperThatFailsDiesLingersOrBabblesMakesTheWorkbookDamaged) {
  ScratchDir dir;
  SourceFile source{dir.write("ledger.xls", "x"), "x", BooksFormat::xls};
  struct Case {
    std::string name, helper, message;
  };
  const std::string damaged = "ledger.xls is a damaged XLS workbook (it could not be read safely)";
  const std::vector<Case> cases = {
      {"fails", script(dir, "fails", "exit 3"), damaged},
      {"dies", script(dir, "dies", "kill -SEGV $$"), damaged},
      {"lingers", script(dir, "lingers", "exec sleep 30"), damaged},
      {"babbles", script(dir, "babbles", "printf 'form26as-xls-reply 1\\nT\\377'"), damaged},
      {"says nothing", script(dir, "silent", "true"), damaged},
      {"lingers after closing its output", script(dir, "closes", "exec >&-\nexec sleep 30"),
       damaged},
      {"is missing", dir.file("no-such-helper"), "could not be started"},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    try {
      run_xls_reader(c.helper, source, std::nullopt, 2);
      ADD_FAILURE() << c.name << ": read";
    } catch (const BooksFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
    // The limit of 2 s holds, whether the helper keeps its output open or not (it sleeps 30 s).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15)) << c.name;
  }
}

TEST(XlsReader, TheHelperIsFoundAndReadsWhatTheProgramWouldRead) {
  const std::string helper = xls_reader_path();
  ASSERT_FALSE(helper.empty()) << "form26as-xls-reader is not beside the tests";
  ScratchDir dir;
  // An OLE2 file that holds no workbook: the helper's own refusal comes through.
  const std::string ole =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\0');
  SourceFile source{dir.write("notes.xls", ole), ole, BooksFormat::xls};
  EXPECT_THROW(run_xls_reader(helper, source, std::nullopt), BooksFileError);
  // A workbook on which FreeXL reads past its buffers is refused; this program never runs it.
  EXPECT_THROW(read_books(std::string(FORM26AS_BOOKS_TEST_DATA) + "/crafted.xls"), BooksFileError);
}

}  // namespace
}  // namespace form26as
