// The real form26as program, run as a user runs it: generated statements in a fresh folder per
// test, the workbook read back, stdout, stderr and the exit status captured.
#include <cairo.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace form26as;

namespace {

// Order in which want_of lists the expected parts. It collects them in a map keyed by numeral,
// which sorts as text and would put "IX" before "V", so this list restores the statement order. A
// numeral missing here would drop out of the expected result without any error.
constexpr const char* PART_ORDER[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
// Encrypts the shared locked statement and is typed or passed by the password tests. Those tests
// also search stdout, stderr and the terminal transcript for it, so it must not be a string that
// the program prints for another reason.
const std::string PASSWORD = "16061977";

// ---- running the program ------------------------------------------------------------------

struct Ran {
  int status = -1;  // exit status; 128 + signal when killed
  std::string out, err;
};

// Runs form26as with args in cwd, standard input from `input` (or /dev/null), in a session of
// its own so that it has no terminal to ask on.
Ran run_program(const std::vector<std::string>& args, const fs::path& cwd,
                const std::optional<std::string>& input = std::nullopt) {
  // The parent keeps the write end of the first pipe and the read ends of the other two; the child
  // gets the opposite ends as its standard streams.
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
    throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setsid();
    // The child leaves through _exit on failure, so neither exit handlers nor destructors of
    // static objects run in it. A plain exit would run the destructor behind drawn() and delete
    // the statements the parent still uses. Status 126 means the folder could not be entered, 127
    // that the program could not be started.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (input) {
      dup2(in_pipe[0], STDIN_FILENO);
    } else {
      int null = open("/dev/null", O_RDONLY);
      dup2(null, STDIN_FILENO);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // The standard streams are duplicates by now, so the originals go. If the child kept its copy
    // of in_pipe[1], a program reading standard input would wait for ever, because a pipe reports
    // its end only when no write end is open.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
      close(fd);
    std::vector<char*> argv;
    std::string program = FORM26AS_BIN;
    argv.push_back(program.data());
    // execv wants pointers to writable characters while args is const. The pointers in argv lead
    // into these strings, so the copy must stay unchanged and alive until the call.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // Without closing its own copies of the two write ends, the parent would never read an end of
  // file and the loop below would run into its timeout after each program.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (input && !input->empty()) {
    (void)!write(in_pipe[1], input->data(), input->size());  // small: fits the pipe's buffer
  }
  // Marks the end of the input for the child. An empty input string therefore gives an immediate
  // end of file.
  close(in_pipe[1]);

  Ran run;
  // Both streams are watched together. Reading one to its end before the other could hang: the
  // program would block on the full pipe nobody reads and never close the one being read.
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_fds = 2;
  while (open_fds > 0) {
    // The limit of 60 seconds applies to each wait without output, not to the whole run. A program
    // killed here is still collected below and reports 128 + 9 = 137.
    if (poll(fds, 2, 60000) <= 0) {
      kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed stream with nothing left in it may report POLLHUP without POLLIN, so that has to
      // lead to the read as well, where a result of 0 ends the stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips entries with a negative descriptor, so the finished stream stays in the array
        // while the other one is still read.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  // Has work to do when the loop ended by the timeout; otherwise both entries are already -1.
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Serves as the failure message of the assertions, so that a failed test shows the status and both
// streams of the run.
std::string describe(const Ran& r) {
  return "exit " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

// ---- files --------------------------------------------------------------------------------

std::string read_bytes(const fs::path& p) {
  // Reads the file unchanged, without any line end conversion. A file that cannot be opened gives
  // an empty string instead of an error.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the content of an existing file. The stream is flushed and closed on return, so a
// program started afterwards sees all the bytes.
void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Every path under dir (relative), links not followed.
std::set<std::string> listing(const fs::path& dir) {
  // Folders are listed too, not just files. Being a set, the result can be compared with an
  // expected list whatever order the file system returns the entries in.
  std::set<std::string> names;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it)
    names.insert(fs::relative(it->path(), dir).string());
  return names;
}

// A PDF whose page tree holds no page (offsets worked out as it is written).
std::string zero_page_pdf() {
  // Apart from the missing page the file has a header, a catalog, a cross-reference table and a
  // trailer that match, so that a reader gets as far as counting the pages instead of rejecting
  // the file as damaged.
  std::string pdf = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  offsets.push_back(pdf.size());
  pdf += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  offsets.push_back(pdf.size());
  pdf += "2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 3\n0000000000 65535 f \n";
  // Every entry of the table must be exactly 20 bytes: ten digits, a space, five digits, a space,
  // the letter, a space and the line end. The first object follows the nine bytes of the header
  // line, so its entry starts with 0000000009.
  for (std::size_t off : offsets) {
    char line[32];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
    pdf += line;
  }
  // Size counts the free entry 0 along with objects 1 and 2, hence 3. The number after startxref
  // is the position of the word xref, taken before the table was appended.
  pdf += "trailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// Paints a small blue picture and saves it as a real PNG. The drawing context is released before
// the surface is saved, and the surface is released on its own at the end.
void write_png(const fs::path& p) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, p.c_str());
  cairo_surface_destroy(s);
}

// ---- the statements drawn and what they must convert to -----------------------------------

// What a correct conversion reports per part, worked out from the statement as drawn.
struct PartWant {
  std::string numeral;
  int parties = 0;  // Part X: shown as "-"
  int rows = 0;
  double total = 0;  // deposited sum; Part X: the years' Total Default added up
};

struct Want {
  std::vector<PartWant> parts;  // parts with records, in statement order
  // Sum of the totals of Parts I, IV and VI. The other parts are left out even when they have a
  // total.
  double credit = 0;
  std::map<std::string, gen::ReadCell> meta;
  // Parties of all parts but X, which is the number of party rows expected on the Consolidated
  // sheet.
  int block_parties = 0;
};

// Both arguments are taken by value because they are lowered in place. The characters go through
// unsigned char, since tolower is undefined for the negative values a plain char can hold.
bool contains_nocase(std::string text, std::string word) {
  for (auto* s : {&text, &word})
    std::transform(s->begin(), s->end(), s->begin(),
                   [](unsigned char c) { return std::tolower(c); });
  return text.find(word) != std::string::npos;
}

// Works out the counts and totals from the cells given to the generator, never from the program's
// output; the details in meta come from what the drawing reports. Only the parties listed in the
// statement are counted, so a part filled through generated_parties would give a wrong expectation
// here.
Want want_of(const gen::Statement& s, const gen::Expected& drawn) {
  Want want;
  want.meta = drawn.meta;
  std::map<std::string, PartWant> by_numeral;
  for (const gen::Section& section : s.sections) {
    if (section.kind != gen::Section::part_kind) continue;
    const gen::PartSection& part = section.part;
    PartWant p{part.numeral};
    if (part.numeral == "X") {
      // A financial year takes one row for itself and one for each of its transactions, so a year
      // with two transactions counts three. Parties stays 0, which keeps Part X out of
      // block_parties.
      for (const gen::Party& year : part.parties) p.rows += 1 + static_cast<int>(year.txns.size());
      for (const gen::Party& year : part.parties) p.total += std::stod(year.cells.at(8));
    } else {
      // The column with the deposited sum differs between parts, so it is looked up by its heading
      // in the first header row. The first match wins, and a part without such a heading keeps a
      // total of 0.
      const gen::PartLayout* layout = gen::part_layout(part.numeral);
      int deposited = -1;
      const gen::HeaderRow& header = layout->party_header.front();
      for (std::size_t i = 0; i < header.size() && deposited < 0; ++i)
        if (contains_nocase(header[i].text, "Total TDS") ||
            contains_nocase(header[i].text, "Total TCS"))
          deposited = static_cast<int>(i);
      p.parties = static_cast<int>(part.parties.size());
      for (const gen::Party& party : part.parties) {
        p.rows += static_cast<int>(party.txns.size());
        if (deposited >= 0)
          p.total += std::stod(party.cells.at(static_cast<std::size_t>(deposited)));
      }
      want.block_parties += p.parties;
    }
    // A part without records is left out altogether, such as the Part IV that Drawn empties for
    // its second assessee. If a numeral came up twice, the later section would replace the earlier
    // one.
    if (p.parties + p.rows > 0) by_numeral[p.numeral] = p;
  }
  for (const char* n : PART_ORDER) {
    auto it = by_numeral.find(n);
    if (it == by_numeral.end()) continue;
    want.parts.push_back(it->second);
    // In the rich statement this adds the 50000.00 of Part IV and passes over Part VIII, so a
    // program that summed every part would miss the expected credit.
    if (it->first == "I" || it->first == "IV" || it->first == "VI") want.credit += it->second.total;
  }
  return want;
}

// Returns a reference into the statement itself, so callers edit the part in place before drawing.
// The reference becomes invalid when sections are added to or removed from the statement.
gen::PartSection& part_of(gen::Statement& s, const std::string& numeral) {
  for (gen::Section& section : s.sections)
    if (section.kind == gen::Section::part_kind && section.part.numeral == numeral)
      return section.part;
  throw std::runtime_error("no part " + numeral);
}

// The basic statement with a seller of property in Part IV (a credit) and a buyer in Part VIII
// (own TDS deposited, not a credit), so the credit has to pick the right parts.
gen::Statement rich_statement(const std::string& name, const std::string& pan) {
  gen::Statement s = gen::basic_statement();
  s.name = name;
  s.pan = pan;
  gen::PartSection& four = part_of(s, "IV");
  four.parties = {
      {{"1", "AK41000000", "SUNRISE BUILDERS PRIVATE LIMITED", "AAACS1234Q", "15-Jun-2024",
        "5000000.00", "50000.00"},
       {{"1", "CERT700100", "194IA", "15-Jun-2024", "F", "20-Jul-2024", "0.00", "50000.00"}}}};
  four.gross = {"5000000.00", "50000.00"};  // the parties' totals added up
  gen::PartSection& eight = part_of(s, "VIII");
  // The figures have to agree with each other: two transactions of 18000.00 make the 36000.00 of
  // the party row and of the gross row below. Were they to differ, a failed check would appear on
  // stderr, which the conversion test expects to be empty.
  eight.parties = {
      {{"1", "AK41000977", "MEERA NAIR", "ABCPN1234K", "01-Jul-2024", "3600000.00", "36000.00",
        "0.00"},
       {{"1", "CERT800100", "194IB", "07-Jul-2024", "F", "10-Aug-2024", "0.00", "18000.00", "0.00"},
        {"2", "CERT800101", "194IB", "07-Aug-2024", "F", "10-Sep-2024", "0.00", "18000.00",
         "0.00"}}}};
  eight.gross = {"3600000.00", "36000.00", "0.00"};
  return s;
}

// Statements drawn once for the whole run; tests copy them into their own folders.
struct Drawn {
  fs::path dir;
  fs::path rich, encrypted;
  Want rich_want;
  std::vector<std::pair<fs::path, Want>> batch;  // three different assessees

  Drawn() {
    // mkdtemp writes the final name over the X characters, so it needs a string of its own that
    // can be changed.
    std::string pattern = (fs::temp_directory_path() / "cli_e2e_drawn.XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
    gen::Statement s = rich_statement("ANIL KUMAR VERMA", "ABCPK1234D");
    rich = dir / "rich.pdf";
    // One call both writes the PDF and returns what was drawn, so the file and the expectation
    // come from the same statement.
    rich_want = want_of(s, gen::draw_statement(s, rich.string()).expected);
    encrypted = dir / "locked.pdf";
    // The locked file is an encrypted copy of rich.pdf, which is why the password tests can
    // compare their workbooks with rich_want.
    gen::encrypt_pdf(rich.string(), encrypted.string(), PASSWORD);
    const std::pair<const char*, const char*> people[] = {{"ASHA MENON", "AAAPM1111A"},
                                                          {"RAVI SHANKAR IYER", "AAAPI2222B"},
                                                          {"FARIDA KHAN", "AAAPK3333C"}};
    int i = 0;
    for (const auto& [name, pan] : people) {
      gen::Statement b = rich_statement(name, pan);
      // Here i is still the zero-based position, so 1 is the second person; the increment further
      // down then names the files stmt1.pdf to stmt3.pdf. The lower credit makes this result
      // differ from its neighbours in more than name and PAN, so mixed-up results show.
      if (i == 1) {  // no Part IV: a smaller credit
        part_of(b, "IV").parties.clear();
        part_of(b, "IV").gross.clear();
      }
      const fs::path path = dir / ("stmt" + std::to_string(++i) + ".pdf");
      batch.emplace_back(path, want_of(b, gen::draw_statement(b, path.string()).expected));
    }
  }
  ~Drawn() {
    // The form with an error code does not throw, which matters in a destructor that runs while
    // the process is ending.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// The statements are drawn at the first call and removed when the test process exits normally.
// Tests share them, so they must copy the files and not change them.
const Drawn& drawn() {
  static const Drawn d;
  return d;
}

// ---- checking a converted statement -------------------------------------------------------

// The saved workbook agrees with the statement drawn: sheets, rows per part sheet, the Index
// details, counts and credit, and the Consolidated rows.
void expect_workbook(const fs::path& path, const Want& want) {
  SCOPED_TRACE(path.string());
  // A failed ASSERT leaves this function but not the test that called it, which carries on with
  // its next line.
  ASSERT_TRUE(fs::is_regular_file(path));
  const xlsx::Workbook book = xlsx::read_xlsx(path.string());

  // The names are compared as an ordered list, so the position of each sheet counts too. A part
  // with parties but no rows has a line on the Index sheet and no sheet of its own.
  std::vector<std::string> sheets = {"Index"};
  for (const PartWant& p : want.parts)
    if (p.rows > 0) sheets.push_back("Part " + p.numeral);
  if (want.block_parties > 0) sheets.push_back("Consolidated");
  if (want.credit != 0)
    sheets.insert(sheets.end(), {"By Section", "By Quarter"});  // the credit parts' views
  ASSERT_EQ(book.names(), sheets);

  for (const PartWant& p : want.parts) {
    if (p.rows == 0) continue;
    const xlsx::Sheet& sheet = book.sheet("Part " + p.numeral);
    SCOPED_TRACE(sheet.name);
    // Row 1 is the title and row 2 the header, so the data fill rows 3 to rows + 2 and the TOTAL
    // row follows. A part with 10 rows has data in 3 to 12 and its total in 13.
    const int total_row = p.rows + 3;
    EXPECT_EQ(sheet.last_row(), total_row);
    // "Sr. No." is numeric on every part sheet, so the TOTAL row sums it over exactly the data rows
    // (Part X over those of its financial years, the B column).
    const std::string last = std::to_string(total_row - 1);
    // The back reference demands the same column at both ends of the range. The empty group after
    // it keeps the row number apart: with last = 12, "\1" directly followed by "12" would not be
    // read as group 1 and then the digits 12.
    const std::regex sum(p.numeral == "X"
                             ? "=SUMIFS\\(([A-Z]+)3:\\1(?:)" + last + ",B3:B" + last + ",\"<>\"\\)"
                             : "=SUM\\(([A-Z]+)3:\\1(?:)" + last + "\\)");
    bool summed = false;
    for (const auto& [pos, cell] : sheet.cells)
      if (pos.first == total_row && std::regex_match(cell.formula, sum)) summed = true;
    EXPECT_TRUE(summed) << "no sum over rows 3 to " << total_row - 1;
  }

  const xlsx::Sheet& index = book.sheet("Index");
  // The details start in row 3. A detail that is absent or empty takes no row, so row moves on
  // only for those shown and the ones after it close up.
  int row = 3;
  for (const char* key : {"Name of Assessee", "PAN", "Financial Year", "Assessment Year",
                          "Data updated till", "Address"}) {
    auto it = want.meta.find(key);
    if (it == want.meta.end() || !it->second || it->second->empty()) continue;
    const xlsx::Cell* label = index.at(row, 1);
    const xlsx::Cell* value = index.at(row, 2);
    ASSERT_TRUE(label && value) << key;
    EXPECT_EQ(label->text, key);
    EXPECT_EQ(value->kind, xlsx::Kind::text) << key;
    EXPECT_EQ(value->text, *it->second) << key;
    ++row;
  }
  // With all six details in rows 3 to 8 the loop ends at row 9, which must be the empty one, and
  // the header is expected in row 10.
  row += 1;  // after one empty row, the header row
  EXPECT_EQ(index.at(row, 1) ? index.at(row, 1)->text : "", "Part");
  for (const PartWant& p : want.parts) {
    ++row;
    SCOPED_TRACE("Index row of Part " + p.numeral);
    const xlsx::Cell* a = index.at(row, 1);
    const xlsx::Cell* d = index.at(row, 4);
    const xlsx::Cell* e = index.at(row, 5);
    ASSERT_TRUE(a && d && e);
    EXPECT_EQ(a->text, p.numeral);
    EXPECT_EQ(d->number, p.numeral == "X" ? 0 : p.parties);
    EXPECT_EQ(e->number, p.rows);
    // Part X has no figure to compare in this column; expect_json does compare its total.
    if (p.numeral != "X") {
      const xlsx::Cell* h = index.at(row, 8);
      ASSERT_TRUE(h && h->kind == xlsx::Kind::number);
      EXPECT_NEAR(h->number, p.total, 0.005);
    }
  }
  // Skips the empty row after the last part. If the parts end in row 14, the credit stands in row
  // 16.
  row += 2;
  const xlsx::Cell* credit = index.at(row, 8);
  ASSERT_NE(credit, nullptr);
  EXPECT_EQ(index.at(row, 2) ? index.at(row, 2)->text : "", "TOTAL TAX CREDIT (Parts I + IV + VI)");
  // Amounts are compared to within half of the last printed decimal, so rounding in floating point
  // does not matter while a difference of 0.01 fails.
  EXPECT_NEAR(credit->number, want.credit, 0.005);

  if (want.block_parties > 0) {
    const xlsx::Sheet& consolidated = book.sheet("Consolidated");
    // Title and header take rows 1 and 2, the parties follow, then the TOTAL row, an empty row and
    // the note. Six parties put the note in row 11.
    const int note = want.block_parties + 5;
    EXPECT_EQ(consolidated.last_row(), note);
    const xlsx::Cell* sumif = consolidated.at(note, 8);
    ASSERT_NE(sumif, nullptr);
    // The value stored with the formula is compared, so a workbook saved without computed results
    // would fail even if the formula were right.
    EXPECT_NEAR(sumif->number, want.credit, 0.005) << sumif->formula;
  }
}

// One object of the --json output agrees with the statement drawn.
void expect_json(const json& got, const Want& want) {
  ASSERT_TRUE(got.contains("summary")) << got.dump();
  EXPECT_FALSE(got.contains("error"));
  std::map<std::string, json> meta;
  // A detail without a value must still be present in the output as null, whereas the Index sheet
  // leaves it out. The comparison below covers the whole object, so an additional key fails as
  // well.
  for (const auto& [key, cell] : want.meta) meta[key] = cell ? json(*cell) : json(nullptr);
  EXPECT_EQ(got["meta"], json(meta));

  const json& rows = got["summary"];
  // Must hold before the loop, which uses the same index for both lists and so also checks that
  // the parts come in statement order.
  ASSERT_EQ(rows.size(), want.parts.size()) << rows.dump();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PartWant& p = want.parts[i];
    SCOPED_TRACE("Part " + p.numeral);
    EXPECT_EQ(rows[i]["part"], p.numeral);
    if (p.numeral == "X") {
      EXPECT_EQ(rows[i]["parties"], "-");
      EXPECT_EQ(rows[i]["nature"], "Default payable");
    } else {
      EXPECT_EQ(rows[i]["parties"], p.parties);
    }
    EXPECT_EQ(rows[i]["rows"], p.rows);
    ASSERT_TRUE(rows[i]["total"].is_number()) << rows[i].dump();
    EXPECT_NEAR(rows[i]["total"].get<double>(), p.total, 0.005);
  }
  ASSERT_TRUE(got["credit"].is_number());
  EXPECT_NEAR(got["credit"].get<double>(), want.credit, 0.005);
}

// ---- the fixture ----------------------------------------------------------------------------

class Cli : public ::testing::Test {
 protected:
  fs::path dir;

  void SetUp() override {
    drawn();
    std::string pattern = (fs::temp_directory_path() / "cli_e2e.XXXXXX").string();
    dir = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // The program runs inside the test's own folder, so tests pass plain relative names, and
  // messages and JSON are expected to repeat exactly those. Without input the program reads from
  // /dev/null.
  Ran form26as(const std::vector<std::string>& args,
               const std::optional<std::string>& input = std::nullopt) {
    return run_program(args, dir, input);
  }
  // copy_file throws when the target exists or its folder does not, so a test creates subfolders
  // first and uses a name once.
  fs::path copy_in(const fs::path& from, const std::string& name) {
    fs::copy_file(from, dir / name);
    return dir / name;
  }
};

// "INPUT: TypeName: message" on one line, and nothing else on stderr.
void expect_one_error_line(const Ran& r, const std::string& input, const std::string& type) {
  // Stops here on empty output because back() in the next check needs at least one character.
  ASSERT_FALSE(r.err.empty()) << describe(r);
  EXPECT_EQ(r.err.back(), '\n') << describe(r);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << describe(r);
  const std::string prefix = input + ": " + type + ": ";
  // rfind with position 0 can match only at the very start, so this tests for a prefix without
  // searching the whole text.
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << "want " << prefix << "\n" << describe(r);
  EXPECT_GT(r.err.size(), prefix.size() + 10) << "the message says what went wrong";
}

// ---- a generated statement ------------------------------------------------------------------

TEST_F(Cli, GeneratedStatementConvertsWithMatchingWorkbookAndJson) {
  copy_in(drawn().rich, "statement.pdf");
  const Ran r = form26as({"statement.pdf", "-o", "book.xlsx", "--json"});
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_EQ(r.err, "");
  const json out = json::parse(r.out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["input"], "statement.pdf");
  EXPECT_EQ(out[0]["output"], "book.xlsx");
  expect_json(out[0], drawn().rich_want);
  expect_workbook(dir / "book.xlsx", drawn().rich_want);
  // Besides the two expected files nothing may remain, which also rules out a forgotten temporary
  // file.
  EXPECT_EQ(listing(dir), (std::set<std::string>{"statement.pdf", "book.xlsx"}));
}

TEST_F(Cli, AStatementThatDoesNotAddUpIsReportedAndFailsUnderStrict) {
  gen::Statement s = rich_statement("ANIL KUMAR VERMA", "ABCPK1234D");
  gen::Party& first = part_of(s, "I").parties.front();
  const double printed = std::stod(first.cells.back()) + 100.0;  // the deposited total, misprinted
  // to_string gives six decimals, and the cut keeps two: "19000.000000" becomes "19000.00". The
  // transactions below the party stay as they were, so the printed total is exactly 100 above
  // their sum.
  first.cells.back() = std::to_string(printed).substr(0, std::to_string(printed).find('.') + 3);
  gen::draw_statement(s, (dir / "statement.pdf").string());

  const Ran r = form26as({"statement.pdf", "-o", "book.xlsx", "--json"});
  ASSERT_EQ(r.status, 0) << describe(r);  // converted: the figures are reported, not corrected
  const std::string party = "Part I, party 1 " + first.cells[1] + ": TDS Deposited printed ";
  EXPECT_EQ(r.err.rfind("statement.pdf: check failed: " + party, 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  const json checks = json::parse(r.out)[0]["checks"];
  ASSERT_EQ(checks["failed"].size(), 1u) << checks.dump();
  const json& f = checks["failed"][0];
  EXPECT_EQ(f["part"], "I");
  EXPECT_EQ(f["party"], first.cells[1]);
  EXPECT_EQ(f["sr"], 1);
  EXPECT_EQ(f["what"], "TDS Deposited");
  EXPECT_NEAR(f["printed"].get<double>(), printed, 0.005);
  // The program's own sum must be the figure from before the misprint, which shows that it added
  // up the transactions and did not take over the printed total.
  EXPECT_NEAR(f["read"].get<double>(), printed - 100.0, 0.005);
  EXPECT_GT(checks["passed"].get<int>(), 10);

  // The Index sheet lists it below the credit, in red.
  const xlsx::Workbook book = xlsx::read_xlsx((dir / "book.xlsx").string());
  const xlsx::Sheet& index = book.sheet("Index");
  int listed = 0;
  for (int row = 1; row <= index.last_row(); ++row) {
    const xlsx::Cell* a = index.at(row, 1);
    const xlsx::Cell* d = index.at(row, 4);
    if (!a || !d || a->text != "I" || d->text != "TDS Deposited") continue;
    ++listed;
    EXPECT_EQ(index.at(row, 2)->text, first.cells[1]);
    EXPECT_NEAR(index.at(row, 5)->number, printed, 0.005);
    EXPECT_EQ(a->style.font.colour, "C00000");
    // The heading of the list stands two rows above the first failure and gives the number of all
    // checks. With one failure that is the passed ones plus 1, so 20 passed would read "1 of 21".
    EXPECT_EQ(index.at(row - 2, 2)->text,
              "Checks: 1 of " + std::to_string(checks["passed"].get<int>() + 1) + " failed");
  }
  EXPECT_EQ(listed, 1);

  // --strict: the same statement counts as failed, its workbook still written.
  fs::remove(dir / "book.xlsx");
  const Ran strict = form26as({"statement.pdf", "-o", "book.xlsx", "--strict", "-q"});
  EXPECT_EQ(strict.status, 1) << describe(strict);
  // The workbook of the first run was removed before, so this one can only come from the strict
  // run.
  EXPECT_TRUE(fs::is_regular_file(dir / "book.xlsx"));
  EXPECT_NE(strict.out.find("Checks: 1 of "), std::string::npos) << strict.out;
}

TEST_F(Cli, APdfWithoutAnyPartHeadingSaysItDoesNotLookLikeAStatement) {
  gen::Statement letter;
  letter.page_header = false;
  letter.sections.push_back(gen::TextSection{{"A page of text without any table."},
                                             gen::TextStyle{7, false, gen::BLACK}});
  gen::draw_statement(letter, (dir / "letter.pdf").string());
  const Ran r = form26as({"letter.pdf", "-o", "book.xlsx", "--json"});
  // Without --strict a failed check does not change the exit status, even when nothing in the file
  // was recognised; the last line of the test covers the strict run.
  ASSERT_EQ(r.status, 0) << describe(r);
  EXPECT_NE(r.err.find("letter.pdf: check failed: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("does not look like an Annual Tax Statement"), std::string::npos) << r.err;
  const json checks = json::parse(r.out)[0]["checks"];
  ASSERT_EQ(checks["failed"].size(), 1u);
  // This failure concerns the document as a whole, so the fields that point to a part or a printed
  // figure have to be absent, not empty.
  EXPECT_FALSE(checks["failed"][0].contains("part"));
  EXPECT_FALSE(checks["failed"][0].contains("printed"));
  EXPECT_EQ(form26as({"letter.pdf", "-o", "book.xlsx", "--strict", "-q"}).status, 1);
}

// ---- older, lettered statements ------------------------------------------------------------

// What a lettered statement must convert to, worked out from the statement as drawn.
struct LetteredWant {
  // Kept as JSON because the columns mix types: parties is a number or "-", and the total may be
  // null. The values can then be compared directly with the program's output.
  std::vector<json> summary;  // [part, parties, rows, total] in catalogue order
  double credit = 0;
  int nested_parties = 0;
  std::vector<std::string> sheets;
};

// The index of the first header cell of a layout row that holds the phrase (case as written).
int column_with(const gen::HeaderRow& header, const std::string& phrase) {
  // Counts header cells, so the result serves as an index into a row's cells as long as there is
  // one cell per heading. Gives -1 when no heading holds the phrase.
  int col = 0;
  for (const gen::HeaderCell& h : header) {
    if (h.text.find(phrase) != std::string::npos) return col;
    ++col;
  }
  return -1;
}

LetteredWant lettered_want(const gen::Statement& s) {
  // Fixes the order of the expected summary and sheets, whatever order the sections have in the
  // statement drawn.
  static const char* ORDER[] = {"A", "A1", "A2", "B", "C", "D", "E", "F", "G", "H"};
  LetteredWant want;
  want.sheets = {"Index"};
  for (const char* id : ORDER) {
    const gen::PartSection* part = nullptr;
    for (const gen::Section& section : s.sections)
      if (section.kind == gen::Section::part_kind && section.part.numeral == id)
        part = &section.part;
    if (!part) continue;
    // For lettered statements the columns depend on the form as well as on the letter, so both
    // select the layout.
    const gen::PartLayout* layout = gen::any_layout(part->numeral, part->air_form);
    const std::string p = id;
    json total = nullptr;
    int parties = 0, rows = 0;
    // These parts are plain tables with their rows directly in the part. Of the four only C gets a
    // total; for D, E and H it stays null, and the output must then say null and not 0.
    if (p == "C" || p == "D" || p == "E" || p == "H") {
      rows = static_cast<int>(part->rows.size());
      if (p == "C") {
        const int col = column_with(layout->party_header.front(), "Total Tax");
        double sum = 0;
        // Should the heading not be found, -1 turns into a huge index and at() throws, so a
        // changed layout stops the test instead of adding up a wrong column.
        for (const gen::Row& r : part->rows) sum += std::stod(r.at(static_cast<std::size_t>(col)));
        total = sum;
      }
    } else if (p == "G") {  // years, each followed by its TANs
      double sum = 0;
      for (const gen::Party& year : part->parties) {
        rows += 1 + static_cast<int>(year.txns.size());
        sum += std::stod(year.cells.back());
      }
      total = sum;
    } else {
      parties = static_cast<int>(part->parties.size());
      // Some parts speak of tax deducted and others of tax collected, so the second phrase is
      // tried when the first is not found.
      int col = column_with(layout->party_header.front(), "Total TDS");
      if (col < 0) col = column_with(layout->party_header.front(), "Total TCS");
      double sum = 0;
      // Party cells are one per header cell.
      for (const gen::Party& party : part->parties) {
        rows += static_cast<int>(party.txns.size());
        sum += std::stod(party.cells.at(static_cast<std::size_t>(col)));
      }
      total = sum;
      want.nested_parties += parties;
      // The credit of lettered statements comes from Parts A, A2 and B. Parties of the other
      // nested parts still count for the Consolidated sheet.
      if (p == "A" || p == "A2" || p == "B") want.credit += sum;
    }
    // A part that was drawn without any record appears neither in the summary nor among the
    // sheets.
    if (rows == 0 && parties == 0) continue;
    if (rows > 0) want.sheets.push_back("Part " + p);
    const bool flat = p == "C" || p == "D" || p == "E" || p == "G" || p == "H";
    want.summary.push_back(json::array({p, flat ? json("-") : json(parties), rows, total}));
  }
  if (want.nested_parties > 0) want.sheets.push_back("Consolidated");
  if (want.credit != 0)
    want.sheets.insert(want.sheets.end(), {"By Section", "By Quarter"});  // the credit parts' views
  return want;
}

TEST_F(Cli, LetteredStatementsConvertPartByPartWithTheirOwnCredit) {
  const std::pair<const char*, gen::Statement> statements[] = {
      {"lettered-2023", gen::lettered_2023()},
      {"lettered-2016", gen::lettered_2016()},
      {"lettered-2021-short", gen::lettered_2021_short()}};
  for (const auto& [name, statement] : statements) {
    SCOPED_TRACE(name);
    const std::string pdf = std::string(name) + ".pdf", book = std::string(name) + ".xlsx";
    gen::draw_statement(statement, (dir / pdf).string());
    const LetteredWant want = lettered_want(statement);

    const Ran r = form26as({pdf, "-o", book, "--json"});
    ASSERT_EQ(r.status, 0) << describe(r);
    EXPECT_EQ(r.err, "");  // every check passes
    const json got = json::parse(r.out)[0];
    EXPECT_EQ(got["layout"], "lettered");
    EXPECT_EQ(got["checks"]["failed"], json::array());
    ASSERT_EQ(got["summary"].size(), want.summary.size()) << got["summary"].dump();
    for (std::size_t i = 0; i < want.summary.size(); ++i) {
      const json& row = got["summary"][i];
      const json& w = want.summary[i];
      EXPECT_EQ(row["part"], w[0]);
      EXPECT_EQ(row["parties"], w[1]) << row.dump();
      EXPECT_EQ(row["rows"], w[2]) << row.dump();
      // Null is tested separately because get<double>() would throw on it.
      if (w[3].is_null()) {
        EXPECT_TRUE(row["total"].is_null()) << row.dump();
      } else {
        EXPECT_NEAR(row["total"].get<double>(), w[3].get<double>(), 0.005) << row.dump();
      }
    }
    EXPECT_NEAR(got["credit"].get<double>(), want.credit, 0.005);

    const xlsx::Workbook wb = xlsx::read_xlsx((dir / book).string());
    EXPECT_EQ(wb.names(), want.sheets);
    EXPECT_EQ(wb.sheet("Part A").at("A1")->text, "PART A  |  Tax Deducted at Source  |  Credit");
    // Every record on its part's sheet: title and header rows, one row each, the TOTAL row.
    for (const json& w : want.summary) {
      const int rows = w[2].get<int>();
      if (rows > 0) {
        EXPECT_EQ(wb.sheet("Part " + w[0].get<std::string>()).last_row(), rows + 3) << w.dump();
      }
    }
    const xlsx::Sheet& index = wb.sheet("Index");
    // Set when the credit line is found. Without it the test would pass on a sheet where the line
    // is missing, as the comparison inside the loop would never run.
    bool labelled = false;
    for (int row = 1; row <= index.last_row(); ++row) {
      const xlsx::Cell* b = index.at(row, 2);
      if (b && b->text == "TOTAL TAX CREDIT (Parts A + A2 + B)") {
        labelled = true;
        EXPECT_NEAR(index.at(row, 8)->number, want.credit, 0.005);
      }
    }
    EXPECT_TRUE(labelled);
    if (want.nested_parties > 0) {
      const xlsx::Sheet& cons = wb.sheet("Consolidated");
      // Title and header rows, one row per party, the TOTAL row, an empty row and the credit note.
      EXPECT_EQ(cons.last_row(), 2 + want.nested_parties + 3);
    }
    // Runs again over the workbook just written. With -q the credit line must still be printed,
    // and it names the lettered parts.
    const Ran text = form26as({pdf, "-o", book, "-q"});
    EXPECT_NE(text.out.find("  Total Tax Credit (A+A2+B): "), std::string::npos) << text.out;
  }
}

TEST_F(Cli, WithoutOutputTheWorkbookLandsBesideTheStatementReplacingAnOldOne) {
  fs::create_directories(dir / "in");
  copy_in(drawn().rich, "in/Mein Auszug ₹.PDF");
  const fs::path book = dir / "in" / "Mein Auszug ₹_26AS.xlsx";
  write_bytes(book, "last year's workbook\n");
  // Mode 0640. A new file under the usual umask of 022 would be readable by others, so finding
  // this mode afterwards shows that it was carried over to the new workbook.
  fs::permissions(book, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Ran r = form26as({"in/Mein Auszug ₹.PDF"});
  ASSERT_EQ(r.status, 0) << describe(r);
  expect_workbook(book, drawn().rich_want);
  EXPECT_EQ(fs::status(book).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "the replaced workbook keeps its permissions";
  EXPECT_EQ(listing(dir / "in"),
            (std::set<std::string>{"Mein Auszug ₹.PDF", "Mein Auszug ₹_26AS.xlsx"}))
      << "no temporary file left behind";
  // The readable summary names the assessee and where the workbook went.
  EXPECT_NE(r.out.find("ANIL KUMAR VERMA"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("in/Mein Auszug ₹_26AS.xlsx"), std::string::npos) << r.out;
}

// --json is for scripts: whatever bytes the file names hold, the output must parse as JSON
// (which is UTF-8), and names that are valid text come back exactly.
TEST_F(Cli, JsonStaysValidForAnyFileName) {
  // The first name is valid UTF-8 with characters JSON must escape: quotes, a tab and a backslash.
  // In the second the lone byte E9 is not valid UTF-8. A hex escape takes in every hex digit that
  // follows, so it works here because "s" and "." are none.
  const std::vector<std::string> names = {"we \"said\"\tno \\ ₹.pdf", "r\xe9sum\xe9.pdf"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    copy_in(drawn().rich, name);
    const Ran r = form26as({"--json", name});
    EXPECT_EQ(r.status, 0) << describe(r);
    json out;
    ASSERT_NO_THROW(out = json::parse(r.out)) << r.out;
    ASSERT_EQ(out.size(), 1u);
    // Bytes that are not UTF-8 cannot come back unchanged in JSON, so for the second name the test
    // settles for output that parses and for the right credit.
    if (name == names.front()) {
      EXPECT_EQ(out[0]["input"], name);
      EXPECT_EQ(out[0]["output"], "we \"said\"\tno \\ ₹_26AS.xlsx");
    }
    EXPECT_NEAR(out[0]["credit"].get<double>(), drawn().rich_want.credit, 0.005);
  }
}

// ---- several statements at once ----------------------------------------------------------

TEST_F(Cli, BatchConvertsTheGoodStatementsAndReportsTheBadOne) {
  std::vector<std::string> args = {"-j", "2", "--out-dir", "books", "--json"};
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < drawn().batch.size(); ++i) {
    const std::string name = "s" + std::to_string(i + 1) + ".pdf";
    copy_in(drawn().batch[i].first, name);
    inputs.push_back(name);
    // The order becomes s1, broken, s2, s3. With the bad file in the middle the test shows that
    // statements after it are still converted and that results keep their places.
    if (i == 0) inputs.push_back("broken.pdf");  // second of four
  }
  write_bytes(dir / "broken.pdf", "this is a note, not a statement\n");
  fs::create_directories(dir / "books");
  args.insert(args.end(), inputs.begin(), inputs.end());

  const Ran r = form26as(args);
  // One failed statement is enough for exit status 1, although the other three are converted.
  ASSERT_EQ(r.status, 1) << describe(r);
  expect_one_error_line(r, "broken.pdf", "NotAPdf");

  const json out = json::parse(r.out);
  ASSERT_EQ(out.size(), inputs.size());
  std::size_t good = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i]);
    EXPECT_EQ(out[i]["input"], inputs[i]);  // in input order, whichever finished first
    const std::string book = fs::path(inputs[i]).stem().string() + "_26AS.xlsx";
    EXPECT_EQ(out[i]["output"], (fs::path("books") / book).string());
    if (inputs[i] == "broken.pdf") {
      ASSERT_TRUE(out[i].contains("error"));
      // The error text in the JSON must be the very text on stderr once the input name in front is
      // taken off.
      EXPECT_EQ("broken.pdf: " + out[i]["error"].get<std::string>() + "\n", r.err);
      EXPECT_FALSE(fs::exists(dir / "books" / book));
      continue;
    }
    // good advances only past converted statements, because the broken file has no entry in batch:
    // the input at index 2 belongs to batch[1].
    const Want& want = drawn().batch[good++].second;
    expect_json(out[i], want);
    expect_workbook(dir / "books" / book, want);
  }
  EXPECT_EQ(listing(dir / "books"),
            (std::set<std::string>{"s1_26AS.xlsx", "s2_26AS.xlsx", "s3_26AS.xlsx"}));
}

// Two statements of the same file name from different folders would land on the same workbook
// in --out-dir. Whatever the program does about it, every statement it reports as converted
// must have its own workbook on disk, holding that statement.
TEST_F(Cli, BatchNeverReportsAWorkbookThatAnotherStatementOverwrote) {
  fs::create_directories(dir / "north");
  fs::create_directories(dir / "south");
  fs::create_directories(dir / "books");
  copy_in(drawn().batch[0].first, "north/statement.pdf");
  copy_in(drawn().batch[1].first, "south/statement.pdf");
  const std::map<std::string, std::string> assessee = {
      {"north/statement.pdf", "ASHA MENON"}, {"south/statement.pdf", "RAVI SHANKAR IYER"}};
  const Ran r = form26as(
      {"-j", "2", "--out-dir", "books", "--json", "north/statement.pdf", "south/statement.pdf"});
  SCOPED_TRACE(describe(r));
  std::set<std::string> outputs;
  int converted = 0;
  for (const json& outcome : json::parse(r.out)) {
    // Refusing one of the two statements is an accepted outcome. What counts is that those
    // reported as converted differ in output path and hold the right assessee.
    if (outcome.contains("error")) continue;
    ++converted;
    const std::string output = outcome["output"];
    EXPECT_TRUE(outputs.insert(output).second) << "two statements reported as saved to " << output;
    const xlsx::Workbook book = xlsx::read_xlsx((dir / output).string());
    const xlsx::Cell* name = book.sheet("Index").at(3, 2);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text, assessee.at(outcome["input"])) << output << " holds another statement";
  }
  // Ties the exit status to the report: 0 only if both were converted, otherwise 1.
  EXPECT_EQ(r.status, converted == 2 ? 0 : 1);
}

// ---- passwords ----------------------------------------------------------------------------

class Passwords : public Cli {
 protected:
  void SetUp() override {
    // The base class creates the test folder, so it has to run before the file can be copied in.
    Cli::SetUp();
    copy_in(drawn().encrypted, "locked.pdf");
  }
  // Whatever happens, the password shows nowhere.
  void expect_not_echoed(const Ran& r, const std::string& secret) {
    EXPECT_EQ(r.out.find(secret), std::string::npos) << describe(r);
    EXPECT_EQ(r.err.find(secret), std::string::npos) << describe(r);
  }
};

TEST_F(Passwords, FromFileOrStandardInputConverts) {
  write_bytes(dir / "pw.txt", PASSWORD + "\r\n");  // a file saved with Windows line ends
  const Ran by_file =
      form26as({"locked.pdf", "-o", "a.xlsx", "--password-file", "pw.txt", "--json"});
  ASSERT_EQ(by_file.status, 0) << describe(by_file);
  // Neither run may show the password in its output. Its line end, CR LF in the file and a bare LF
  // on standard input, must not count as part of it, or the file would not open.
  expect_not_echoed(by_file, PASSWORD);
  expect_json(json::parse(by_file.out).at(0), drawn().rich_want);
  expect_workbook(dir / "a.xlsx", drawn().rich_want);

  const Ran by_stdin =
      form26as({"locked.pdf", "-o", "b.xlsx", "--password-stdin"}, PASSWORD + "\n");
  ASSERT_EQ(by_stdin.status, 0) << describe(by_stdin);
  expect_not_echoed(by_stdin, PASSWORD);
  expect_workbook(dir / "b.xlsx", drawn().rich_want);
}

TEST_F(Passwords, MissingOrWrongPasswordFailsClearly) {
  // No password option and no terminal to ask on.
  const Ran none = form26as({"locked.pdf", "-o", "out.xlsx"});
  EXPECT_EQ(none.status, 1) << describe(none);
  expect_one_error_line(none, "locked.pdf", "PasswordRequired");
  EXPECT_NE(none.err.find("password-protected"), std::string::npos) << none.err;
  expect_not_echoed(none, PASSWORD);

  const std::string wrong = "31121999";
  write_bytes(dir / "wrong.txt", wrong + "\n");
  const Ran by_file = form26as({"locked.pdf", "-o", "out.xlsx", "--password-file", "wrong.txt"});
  const Ran by_stdin =
      form26as({"locked.pdf", "-o", "out.xlsx", "--password-stdin", "--json"}, wrong + "\n");
  // Both ways of passing a wrong password must give the same failure. The second run also uses
  // --json, and its error line is still expected on stderr.
  for (const Ran* r : {&by_file, &by_stdin}) {
    EXPECT_EQ(r->status, 1) << describe(*r);
    expect_one_error_line(*r, "locked.pdf", "WrongPassword");
    EXPECT_NE(r->err.find("not correct"), std::string::npos) << r->err;
    expect_not_echoed(*r, wrong);
    expect_not_echoed(*r, PASSWORD);
  }
  // None of the three runs may leave an out.xlsx or a temporary file.
  EXPECT_EQ(listing(dir), (std::set<std::string>{"locked.pdf", "wrong.txt"}));
}

// A person at a terminal: the program asks, the typed password is not echoed, and it converts.
// Wrong answers are asked again; an end of input gives up with a clear message.
struct Terminal {
  int master = -1;
  pid_t pid = -1;
  std::string transcript;

  Terminal(const fs::path& cwd, const std::vector<std::string>& args) {
    // The child gets a new session with the pseudo-terminal as its controlling terminal and as all
    // three standard streams. The program can therefore ask for a password, and its output and
    // errors arrive together through master.
    pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      std::vector<std::string> copy = args;
      std::string program = FORM26AS_BIN;
      std::vector<char*> argv = {program.data()};
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~Terminal() {
    if (master >= 0) close(master);
    // A result of 0 means that the child is still running, for instance after a failed assertion
    // in the test; it is then killed and collected. finish sets pid to -1, so a child already
    // collected is not waited for again.
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // Reads until the transcript holds `text` (from `from` on) or the program ends.
  bool read_until(const std::string& text, std::size_t from = 0) {
    for (;;) {
      // Looks at what has already arrived before waiting, since one read can bring in more than
      // the text of an earlier call.
      if (transcript.find(text, from) != std::string::npos) return true;
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) return false;
      char buf[1024];
      const ssize_t n = read(master, buf, sizeof buf);
      // When the program has ended and its side of the terminal is closed, Linux reports an error
      // and not an end of file, so both count as the end.
      if (n <= 0) return false;
      transcript.append(buf, static_cast<std::size_t>(n));
    }
  }
  // Types a line once the program has turned echo off (it asks with echo off only).
  void type_secret(const std::string& line) {
    // Waits up to 500 times 10 ms, about five seconds. Typing earlier would let the terminal
    // itself echo the line, and the password would stand in the transcript whatever the program
    // does. The mode read through master is that of the program's side.
    for (int i = 0; i < 500; ++i) {
      termios mode{};
      if (tcgetattr(master, &mode) == 0 && !(mode.c_lflag & ECHO)) break;
      usleep(10000);
    }
    (void)!write(master, line.data(), line.size());
  }
  int finish() {
    // Waits for a text that is not expected to come, so it reads until the program closes the
    // terminal. Collecting the child first could hang, because a program with much to print blocks
    // when nobody reads.
    read_until("\x01never");  // drain to the end
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
};

TEST_F(Passwords, AskedOnATerminalWithoutEcho) {
  Terminal t(dir, {"locked.pdf", "-o", "t.xlsx"});
  ASSERT_TRUE(t.read_until("Password for locked.pdf")) << t.transcript;
  t.type_secret("01011990\n");
  ASSERT_TRUE(t.read_until("Wrong password")) << t.transcript;
  t.type_secret(PASSWORD + "\n");
  EXPECT_EQ(t.finish(), 0) << t.transcript;
  // The transcript contains everything the terminal showed, including any echo, so this covers
  // both the program's messages and the typing.
  EXPECT_EQ(t.transcript.find(PASSWORD), std::string::npos) << t.transcript;
  EXPECT_EQ(t.transcript.find("01011990"), std::string::npos) << t.transcript;
  expect_workbook(dir / "t.xlsx", drawn().rich_want);
}

TEST_F(Passwords, EndOfInputAtThePromptGivesUp) {
  Terminal t(dir, {"locked.pdf", "-o", "t.xlsx"});
  ASSERT_TRUE(t.read_until("Password for locked.pdf")) << t.transcript;
  t.type_secret("\x04");  // Ctrl-D on an empty line
  EXPECT_EQ(t.finish(), 1) << t.transcript;
  EXPECT_NE(t.transcript.find("locked.pdf: PasswordRequired: "), std::string::npos) << t.transcript;
  EXPECT_FALSE(fs::exists(dir / "t.xlsx"));
}

// ---- inputs and outputs that cannot be used -------------------------------------------------

struct BadCase {
  std::string name;
  std::string type;  // the failure's type name on stderr
  // Prepares the folder; gives the statement argument and the -o argument.
  std::function<std::pair<std::string, std::string>(const fs::path& dir)> prepare;
  bool output_may_exist = true;  // whether a workbook can already be at the output path
};

std::vector<BadCase> bad_cases() {
  // The lambdas that use this name capture it by value, because they are called after this
  // function has returned.
  const auto out = std::string("out.xlsx");
  return {
      {"missing file", "UnreadableFile",
       [=](const fs::path&) {
         return std::pair{std::string("nowhere.pdf"), out};
       }},
      {"statement is a folder", "UnreadableFile",
       [=](const fs::path& d) {
         fs::create_directories(d / "statement.pdf");
         return std::pair{std::string("statement.pdf"), out};
       }},
      {"empty file", "NotAPdf",
       [=](const fs::path& d) {
         write_bytes(d / "empty.pdf", "");
         return std::pair{std::string("empty.pdf"), out};
       }},
      {"text file", "NotAPdf",
       [=](const fs::path& d) {
         write_bytes(d / "notes.pdf", "PAN ABCPK1234D\nTotal TDS Deposited 18900.00\n");
         return std::pair{std::string("notes.pdf"), out};
       }},
      {"truncated PDF", "DamagedPdf",
       [=](const fs::path& d) {
         const std::string whole = read_bytes(drawn().rich);
         // Keeps the first 60 percent, 600 of 1000 bytes. The beginning still marks the file as a
         // PDF while its end is gone, which is why the expected failure is DamagedPdf and not
         // NotAPdf.
         write_bytes(d / "cut.pdf", whole.substr(0, whole.size() * 6 / 10));
         return std::pair{std::string("cut.pdf"), out};
       }},
      {"PNG image", "NotAPdf",
       [=](const fs::path& d) {
         write_png(d / "scan.png");
         return std::pair{std::string("scan.png"), out};
       }},
      {"PDF without pages", "NoPages",
       [=](const fs::path& d) {
         write_bytes(d / "blank.pdf", zero_page_pdf());
         return std::pair{std::string("blank.pdf"), out};
       }},
      {"output under a regular file", "WorkbookError",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         write_bytes(d / "file.txt", "x");
         return std::pair{std::string("s.pdf"), std::string("file.txt/out.xlsx")};
       },
       false},
      {"output in a missing folder", "WorkbookError",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         return std::pair{std::string("s.pdf"), std::string("no/such/folder/out.xlsx")};
       },
       false},
      {"output is a folder", "WorkbookError",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         fs::create_directories(d / "books.xlsx");
         return std::pair{std::string("s.pdf"), std::string("books.xlsx")};
       },
       false},
      {"output is the statement", "InvalidOutputPath",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         return std::pair{std::string("s.pdf"), std::string("s.pdf")};
       },
       false},
      {"output is the statement through a link", "InvalidOutputPath",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         // The target is relative and is resolved from the folder of the link, so it leads to the
         // copy in the same case folder.
         fs::create_symlink("s.pdf", d / "link.xlsx");
         return std::pair{std::string("s.pdf"), std::string("link.xlsx")};
       },
       false},
      {"output is a hard link to the statement", "InvalidOutputPath",
       [](const fs::path& d) {
         fs::copy_file(drawn().rich, d / "s.pdf");
         // A hard link has a path of its own and nothing to resolve, so comparing paths cannot
         // reveal it; the two names agree only in the identity of the file.
         fs::create_hard_link(d / "s.pdf", d / "same.xlsx");
         return std::pair{std::string("s.pdf"), std::string("same.xlsx")};
       },
       false},
      {"output is the statement by another spelling", "InvalidOutputPath",
       [](const fs::path& d) {
         // The folder has to exist, as the system can resolve "sub/.." only through a real folder.
         fs::create_directories(d / "sub");
         fs::copy_file(drawn().rich, d / "s.pdf");
         return std::pair{std::string("s.pdf"), std::string("./sub/../s.pdf")};
       },
       false},
  };
}

// Each bad case fails with exit 1 and one error line, writes nothing (no workbook, no temporary
// file) and leaves the files already there byte for byte, a workbook at the output path included.
TEST_F(Cli, BadInputsAndOutputsFailCleanly) {
  int n = 0;
  for (const BadCase& c : bad_cases()) {
    for (bool existing : {false, true}) {
      // Seven cases run twice and seven once, because with the latter the output path is unusable
      // or is the statement itself. Every run has a new folder, case1 to case21, so nothing
      // carries over.
      if (existing && !c.output_may_exist) continue;
      SCOPED_TRACE(c.name + (existing ? ", over an existing workbook" : ""));
      const fs::path case_dir = dir / ("case" + std::to_string(++n));
      fs::create_directories(case_dir);
      const auto [input, output] = c.prepare(case_dir);
      if (existing) write_bytes(case_dir / output, "the workbook of last year\n");

      std::map<std::string, std::string> before;
      // symlink_status does not follow links, so the content is recorded for real files alone. The
      // names, taken separately, include links and folders.
      for (const std::string& name : listing(case_dir))
        if (fs::is_regular_file(fs::symlink_status(case_dir / name)))
          before[name] = read_bytes(case_dir / name);
      const std::set<std::string> names_before = listing(case_dir);

      const Ran r = run_program({input, "-o", output}, case_dir);
      EXPECT_EQ(r.status, 1) << describe(r);
      expect_one_error_line(r, input, c.type);
      EXPECT_EQ(r.out, "");
      // The line starts with the input in every case, but the message has to name the path that is
      // at fault, which is the output for the two output failures. The file name alone is
      // compared, as the path may be spelled differently.
      const std::string shown =
          fs::path(c.type == "WorkbookError" || c.type == "InvalidOutputPath" ? output : input)
              .filename()
              .string();
      EXPECT_NE(r.err.find(shown), std::string::npos)
          << "the message names " << shown << ": " << r.err;

      EXPECT_EQ(listing(case_dir), names_before);
      for (const auto& [name, bytes] : before)
        EXPECT_EQ(read_bytes(case_dir / name), bytes) << name;
      if (fs::is_symlink(case_dir / "link.xlsx")) {
        EXPECT_EQ(fs::read_symlink(case_dir / "link.xlsx"), "s.pdf");
      }
    }
  }
}

// Ctrl-C while the workbook is being written: the temporary file beside the output must go
// with the program, as it does when the save fails.
TEST_F(Cli, InterruptedWhileSavingLeavesNoTemporaryFile) {
  gen::Statement s = gen::basic_statement();
  gen::PartSection& one = part_of(s, "I");
  one.generated_parties = 1200;  // a few hundred pages, so the save takes a moment
  one.make_party = [](int i) { return gen::part1_party(i, 8); };
  gen::DrawOptions quick;
  // The workbook is not compared in this test, so the expected values need not be collected while
  // drawing.
  quick.collect = false;
  quick.watermark = false;
  gen::draw_statement(s, (dir / "long.pdf").string(), quick);
  const fs::path books = dir / "books";
  fs::create_directories(books);

  // Starts the program directly because run_program returns only after the end, and this test has
  // to watch and interrupt it while it runs.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    execl(FORM26AS_BIN, FORM26AS_BIN, "long.pdf", "-o", "books/long.xlsx", "-q",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // The workbook being written: a file without a name in books/ held open by the program, made
  // like an ordinary new file (readable by others under the usual umask) where the rows' and the
  // sheets' temporary files are private; seen over two looks a millisecond apart.
  auto workbook_open = [&] {
    std::error_code ec;
    // The entries in this folder are links to the files the program has open. They come and go
    // while it runs, and the whole folder vanishes when it ends, so errors go into ec and count as
    // nothing found.
    for (const auto& e : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      const std::string target = fs::read_symlink(e.path(), ec).string();
      struct stat st {};
      // Linux adds "(deleted)" to the link of an open file that has no name. Calling stat on the
      // entry reaches that file all the same, and mask 0044 asks whether group or others may read
      // it.
      if (target.rfind(books.string() + "/", 0) == 0 && target.ends_with("(deleted)") &&
          ::stat(e.path().c_str(), &st) == 0 && (st.st_mode & 0044) != 0)
        return target;
    }
    return std::string();
  };
  std::string seen, previous;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    const std::string now = workbook_open();
    // The names contain the number of the file, so equal text in two looks in a row means the same
    // file was still open. An empty result resets previous and the count starts anew.
    if (!now.empty() && now == previous) {
      seen = now;
      kill(pid, SIGINT);
      waitpid(pid, &status, 0);
      break;
    }
    previous = now;
    usleep(1000);
  }
  // If the run ended before the file was seen twice, nothing was interrupted and the checks below
  // would prove nothing, so the test fails here.
  ASSERT_FALSE(seen.empty())
      << "the workbook was never seen being written; the run ended with status " << status;
  EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) != 0) << "the run was interrupted";
  std::set<std::string> left = listing(books);
  // The finished workbook may be there if the signal came late; anything else counts as left
  // behind. The message reads the first entry only on failure, when the set is not empty.
  left.erase("long.xlsx");
  EXPECT_TRUE(left.empty()) << "left behind: " << *left.begin();
}

// Started under nohup (hang-ups ignored), the program keeps them ignored: a hang-up during the
// run neither ends it nor costs its workbook.
TEST_F(Cli, AHangUpUnderNohupDoesNotEndTheRun) {
  copy_in(drawn().rich, "a.pdf");
  // Ignored across the fork, so that no hang-up reaches the child before it is ignored there.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  // An ignored signal stays ignored through fork and exec, whereas a handler would be reset to the
  // default by exec. The program thus starts in the state nohup would give it.
  sigaction(SIGHUP, &ignore, &before);
  const pid_t pid = fork();
  // Runs in the parent, and also when fork failed, so the test process has its own setting back
  // before the assertion can leave the test.
  if (pid != 0) sigaction(SIGHUP, &before, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
    execl(FORM26AS_BIN, FORM26AS_BIN, "a.pdf", "-o", "a.xlsx", "-q", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  int sent = 0;
  // Sends a hang-up about every half millisecond over the whole run, so that start, reading and
  // saving are all exposed to it.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGHUP);
    ++sent;
    usleep(500);
  }
  // A very short run could end before the program had set up its signals, and then a pass would
  // say little.
  ASSERT_GT(sent, 10) << "the run ended before hang-ups could reach it";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::is_regular_file(dir / "a.xlsx"));
}

// ---- the command line itself ----------------------------------------------------------------

TEST_F(Cli, UsageErrorsExitTwoAndNeverEchoAPassword) {
  copy_in(drawn().rich, "a.pdf");
  // Except for the first, every case names a statement that exists and could be converted, so the
  // refusal must come from the options. Two cases leave out something needed, others combine
  // options that exclude each other or give a value that cannot be used.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.pdf", "--password", "SECRET"},
      {"a.pdf", "--password=SECRET"},
      {"a.pdf", "-p", "SECRET"},
      {"--password", "SECRET", "a.pdf"},
      {"a.pdf", "-j", "0"},
      {"a.pdf", "--jobs", "many"},
      {"a.pdf", "--frobnicate"},
      {"a.pdf", "a.pdf", "-o", "x.xlsx"},
      {"a.pdf", "-o"},
      {"a.pdf", "-o", "x.xlsx", "--out-dir", "d"},
      {"a.pdf", "--password-file", "pw.txt", "--password-stdin"},
      {"a.pdf", "--password-file", "no-such-file.txt"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // The secret is also offered on standard input, so the check for it covers that route as well
    // as the arguments.
    const Ran r = form26as(args, std::string("SECRET\n"));
    // Status 2 marks a command line that cannot be used, apart from status 1 for statements that
    // failed.
    EXPECT_EQ(r.status, 2) << describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("form26as: ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("SECRET"), std::string::npos) << r.err;
  }
  EXPECT_EQ(listing(dir), std::set<std::string>{"a.pdf"}) << "nothing converted";
}

TEST_F(Cli, HelpAndVersion) {
  const Ran help = form26as({"--help"});
  EXPECT_EQ(help.status, 0) << describe(help);
  EXPECT_EQ(help.out.rfind("Usage: form26as STATEMENT.pdf", 0), 0u) << help.out;
  for (const char* option : {"--out-dir", "--password-file", "--password-stdin", "--json", "-j"})
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(form26as({"-h"}).out, help.out);

  const Ran version = form26as({"--version"});
  EXPECT_EQ(version.status, 0) << describe(version);
  // regex_match has to cover the whole output, so one line such as "form26as 1.2.3" is accepted
  // and any further text fails.
  EXPECT_TRUE(std::regex_match(version.out, std::regex("form26as [0-9]+\\.[0-9]+\\.[0-9]+\n")))
      << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
