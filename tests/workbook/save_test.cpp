// Where a workbook lands and with which permissions: outputs that are not regular files are
// refused, links are written through, modes and owners are kept or narrowed.
#include "workbook/save.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "helpers.h"
#include "workbook/build_workbook.h"
#include "workbook/errors.h"

namespace form26as {
namespace {

namespace fs = std::filesystem;
using testing::row;
using testing::ScratchDir;

const PartRows ROWS = {{"X", {row({"Sr. No.", "Text"}), {std::string("1"), std::string("x")}}}};

void spit(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(SaveTarget, OutputsThatAreNotRegularFilesAreRefusedAndLeftAlone) {
  ScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.file("null"));
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(pipe_fds[1]), dir.file("stdout"));
  fs::create_symlink(dir.file("missing.xlsx"), dir.file("dangling"));
  struct Case {
    std::string name, why;
  };
  const std::vector<Case> cases = {
      {"null", "not a regular file"},  // a character device, through a link
      {"fifo", "not a regular file"},  // never opened: a FIFO without a reader would block
      {"stdout", "not a regular file"},
      {"dangling", "does not exist"},
  };
  const auto before = dir.entries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      testing::build(ROWS, {}, dir.file(c.name));
      ADD_FAILURE() << "saved";
    } catch (const WorkbookError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_symlink(dir.file(c.name)) || fs::is_fifo(dir.file(c.name)));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists(dir.file("missing.xlsx")));
  EXPECT_EQ(dir.entries().size(), before.size());
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
}

TEST(SaveTarget, ALinkIsWrittenThroughToItsFileAndStaysALink) {
  ScratchDir dir;
  fs::create_directory(dir.file("real"));
  spit(dir.file("real/book.xlsx"), "old");
  fs::create_symlink("real/book.xlsx", dir.file("link.xlsx"));        // relative
  fs::create_symlink(dir.file("link.xlsx"), dir.file("chain.xlsx"));  // a link to a link
  for (const char* name : {"link.xlsx", "chain.xlsx"}) {
    SCOPED_TRACE(name);
    testing::build(ROWS, {}, dir.file(name));
    EXPECT_TRUE(fs::is_symlink(dir.file(name)));
    EXPECT_TRUE(xlsx::read_xlsx(dir.file("real/book.xlsx")).has("Part X"));
    spit(dir.file("real/book.xlsx"), "old");
  }
  EXPECT_EQ(fs::read_symlink(dir.file("link.xlsx")), "real/book.xlsx");
  EXPECT_EQ(dir.entries().size(), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("real")), fs::directory_iterator()), 1);
}

TEST(SaveModes, ANewWorkbookIsNoMoreReadableThanItsStatementAndAnOldOneKeepsItsMode) {
  const mode_t old_umask = ::umask(022);
  struct Case {
    mode_t statement;  // the statement's mode
    int existing;      // the old output's mode, or -1 for none
    mode_t workbook;   // the saved workbook's mode
  };
  const std::vector<Case> cases = {
      {0644, -1, 0644},  // readable by all: the umask decides
      {0600, -1, 0600},  // private statement: private workbook
      {0640, -1, 0640},  // the group may read it, others not
      {0604, -1, 0604},
      {0600, 0664, 0664},  // an existing output keeps its mode, whatever the statement's
      {0644, 0600, 0600},
      {0644, 0751, 0751},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.statement) + " " + std::to_string(c.existing));
    ScratchDir dir;
    spit(dir.file("s.pdf"), "%PDF");
    ::chmod(dir.file("s.pdf").c_str(), c.statement);
    const std::string out = dir.file("out.xlsx");
    if (c.existing >= 0) {
      spit(out, "old");
      ::chmod(out.c_str(), static_cast<mode_t>(c.existing));
    }
    build_workbook(NUMBERED, memory_source(ROWS), {}, plan_save(out, dir.file("s.pdf")));
    EXPECT_EQ(stat_of(out).st_mode & 07777, c.workbook);
  }
  ::umask(old_umask);
}

TEST(SaveModes, AnExistingOutputKeepsItsOwnerWhereTheSystemAllows) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
  ScratchDir dir;
  const std::string out = dir.file("out.xlsx");
  spit(out, "old");
  ASSERT_EQ(::chown(out.c_str(), 1234, 5678), 0);
  testing::build(ROWS, {}, out);
  EXPECT_EQ(stat_of(out).st_uid, 1234u);
  EXPECT_EQ(stat_of(out).st_gid, 5678u);
}

}  // namespace
}  // namespace form26as
