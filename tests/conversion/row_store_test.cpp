// Part rows kept in temporary files: read back exactly, as often as needed, leaving no file.
#include "conversion/row_store.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include "conversion/convert.h"
#include "workbook/helpers.h"
#include "workbook/sample_rows.h"

namespace form26as {
namespace {

using testing::basic_rows;
using testing::build;
using testing::Built;
using testing::ScratchDir;

std::vector<RawRow> read_all(const PartSource& source, const std::string& numeral) {
  std::vector<RawRow> rows;
  RowCursor cursor = source(numeral);
  while (const RawRow* r = cursor()) rows.push_back(*r);
  return rows;
}

TEST(RowStore, GivesBackEveryRowExactlyAndAgain) {
  ScratchDir dir;
  RowStore store = open_row_store(dir.file("out.xlsx"));
  const std::string long_text(100000, 'x');
  const std::vector<RawRow> first = {
      RawRow{},                                               // a row without cells
      RawRow{std::nullopt, std::string(), std::string("a")},  // absent and empty kept apart
      RawRow{std::string("\xE0\xA4\xB0\xE0\xA5\x81 \xE2\x82\xB9"),
             long_text},  // UTF-8, a long text
      RawRow{std::string("nul\0inside", 10), std::nullopt},
  };
  const std::vector<RawRow> second = {RawRow{std::string("later page")}};
  store_rows(store, "I", first);
  store_rows(store, "X", {RawRow{std::string("part X")}});
  store_rows(store, "I", second);
  store_rows(store, "II", {});

  std::vector<RawRow> want = first;
  want.insert(want.end(), second.begin(), second.end());
  PartSource source = source_of(store);
  EXPECT_EQ(read_all(source, "I"), want);
  EXPECT_EQ(read_all(source, "I"), want);  // a second reading from the start
  EXPECT_EQ(read_all(source, "X"), std::vector<RawRow>{RawRow{std::string("part X")}});
  EXPECT_TRUE(read_all(source, "II").empty());
  EXPECT_TRUE(read_all(source, "V").empty());
  // The files have no name: nothing shows in the folder, before or after.
  EXPECT_TRUE(dir.entries().empty());
}

TEST(RowStore, BuildsTheSameWorkbookAsRowsInMemory) {
  ScratchDir dir;
  const PartRows rows = basic_rows();
  RowStore store = open_row_store(dir.file("stored.xlsx"));
  for (const auto& [numeral, part] : rows) store_rows(store, numeral, part);
  const Tally stored =
      build_workbook(NUMBERED, source_of(store), {}, dir.file("stored.xlsx")).tally;
  const Built in_memory = build(rows, {}, dir.file("memory.xlsx"));

  EXPECT_EQ(credit_total(stored), in_memory.credit);
  ASSERT_EQ(stored.parts.size(), in_memory.tally.parts.size());
  for (std::size_t k = 0; k < stored.parts.size(); ++k) {
    EXPECT_EQ(stored.parts[k].transactions, in_memory.tally.parts[k].transactions);
  }
  const xlsx::Workbook a = xlsx::read_xlsx(dir.file("stored.xlsx"));
  const xlsx::Workbook b = xlsx::read_xlsx(dir.file("memory.xlsx"));
  ASSERT_EQ(a.names(), b.names());
  for (const auto& sheet : a.sheets) {
    const auto& other = b.sheet(sheet.name);
    ASSERT_EQ(sheet.cells.size(), other.cells.size()) << sheet.name;
    for (const auto& [at, cell] : sheet.cells) {
      const auto* o = other.at(at.first, at.second);
      ASSERT_NE(o, nullptr) << sheet.name;
      EXPECT_EQ(cell.text, o->text);
      EXPECT_EQ(cell.number, o->number);
      EXPECT_EQ(cell.formula, o->formula);
    }
  }
}

TEST(RowStore, AFolderThatCannotHoldFilesFailsAtOnce) {
  ScratchDir dir;
  EXPECT_THROW(open_row_store(dir.file("missing/out.xlsx")), TemporaryFileError);
}

// What convert() ends with in a child process after before() ran there: "converted", or the
// failure as a person sees it.
std::string convert_in_child(const std::string& inp, const std::string& out,
                             const std::function<void()>& before) {
  int link[2];
  if (::pipe(link) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(link[0]);
    before();
    std::string said;
    try {
      convert(inp, out);
      said = "converted";
    } catch (const std::exception& e) {
      said = failure_text(e);
    }
    const bool sent =
        ::write(link[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(link[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(link[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(n));
  ::close(link[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    said += " [the child ended with status " + std::to_string(status) + "]";
  return said;
}

// A statement whose rows outgrow what the folder takes: the conversion fails saying the rows
// could not be kept, and leaves nothing in the folder, neither workbook nor temporary file.
TEST(RowStore, AWriteThatFailsEndsTheConversionAndLeavesNothing) {
  const std::string statement = FORM26AS_SHARED_DIR "/samples/multipage.pdf";
  struct Case {
    const char* name;
    std::function<bool(const ScratchDir&)> set_up;  // false: not possible here
    std::function<void()> in_child;
    const char* cause;
  };
  const Case cases[] = {
      {"a full disk",
       [](const ScratchDir& dir) {
         return ::mount("tmpfs", dir.path.c_str(), "tmpfs", 0, "size=16k") == 0;
       },
       [] {}, "No space left on device"},
      {"a file size limit", [](const ScratchDir&) { return true; },
       [] {
         std::signal(SIGXFSZ, SIG_IGN);  // write() then fails with EFBIG instead of killing
         const rlimit limit{4096, 4096};
         ::setrlimit(RLIMIT_FSIZE, &limit);
       },
       "File too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (!c.set_up(dir)) {
      std::printf("[  SKIPPED ] %s: cannot mount a small file system here\n", c.name);
      continue;
    }
    const std::string out = dir.file("out.xlsx");
    const std::string said = convert_in_child(statement, out, c.in_child);
    EXPECT_EQ(said, "TemporaryFileError: cannot write " + out +
                        ": the statement's rows could not be kept in a temporary file in " +
                        dir.path.string() + " (" + c.cause +
                        "); make room there or save the workbook in another folder");
    EXPECT_TRUE(dir.entries().empty()) << "left behind: " << dir.entries().front();
    ::umount2(dir.path.c_str(), MNT_DETACH);  // when mounted; the folder itself goes with dir
  }
}

// A part's rows that cannot be read back (a failing disk, a file cut short, or holding more than
// was written) fail the workbook with the cause, and its temporary file goes. Part I's first row
// is stored on its own, so that a case can cut the file right after it: a cut between two rows
// leaves a file of whole rows that only the count of rows written tells from a shorter part.
TEST(RowStore, AReadBackThatFailsEndsTheWorkbookAndLeavesNothing) {
  struct Case {
    const char* name;
    std::function<void(RowStore&, long first_row_end)> spoil;
    const char* cause;
  };
  const auto swap_in = [](std::FILE* file) {
    return [file](RowStore& store, long) { store.files.at("I").file.reset(file); };
  };
  const auto cut_at = [](bool after_first_row) {
    return [after_first_row](RowStore& store, long first_row_end) {
      std::FILE* file = store.files.at("I").file.get();
      ASSERT_EQ(std::fflush(file), 0);
      ASSERT_EQ(::ftruncate(::fileno(file), after_first_row ? first_row_end : 0), 0);
    };
  };
  const Case cases[] = {
      {"an I/O error", swap_in(std::fopen("/dev/null", "w")), "Bad file descriptor"},  // reads fail
      {"a file cut inside a row",
       [](RowStore& store, long first_row_end) {
         std::FILE* file = store.files.at("I").file.get();
         ASSERT_EQ(std::fflush(file), 0);
         ASSERT_EQ(::ftruncate(::fileno(file), first_row_end + 2), 0);  // half of a count
       },
       "the file ended early"},
      {"a file cut right after its first row", cut_at(true), "the file ended early"},
      {"a file cut to nothing", cut_at(false), "the file ended early"},
      {"a row more than was written",
       [](RowStore& store, long) {
         std::FILE* file = store.files.at("I").file.get();
         const std::uint32_t no_cells = 0;  // a whole row of no cells
         ASSERT_EQ(std::fseek(file, 0, SEEK_END), 0);
         ASSERT_EQ(std::fwrite(&no_cells, sizeof no_cells, 1, file), 1u);
       },
       "the file holds more than was written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string out = dir.file("out.xlsx");
    RowStore store = open_row_store(out);
    const PartRows rows = basic_rows();
    const std::vector<RawRow>& one = rows.at("I");
    ASSERT_GT(one.size(), 2u);
    store_rows(store, "I", {one.front()});
    std::FILE* part_one = store.files.at("I").file.get();
    ASSERT_EQ(std::fflush(part_one), 0);
    const long first_row_end = std::ftell(part_one);
    store_rows(store, "I", std::vector<RawRow>(one.begin() + 1, one.end()));
    for (const auto& [numeral, part] : rows)
      if (numeral != "I") store_rows(store, numeral, part);
    c.spoil(store, first_row_end);
    try {
      build_workbook(NUMBERED, source_of(store), {}, out);
      ADD_FAILURE() << "the workbook was built";
    } catch (const std::exception& e) {
      EXPECT_EQ(failure_text(e),
                "TemporaryFileError: cannot write " + out +
                    ": the statement's rows could not be read back from their temporary file in " +
                    dir.path.string() + " (" + c.cause + ")");
    }
    EXPECT_TRUE(dir.entries().empty()) << "left behind: " << dir.entries().front();
  }
}

}  // namespace
}  // namespace form26as
