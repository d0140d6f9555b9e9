// How the real program saves: a full disk, outputs that are not regular files, a kill at any
// moment. Each test works in a folder of its own and compares the folder before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program.h"
#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"

namespace fs = std::filesystem;

namespace {

using form26as::cli_test::exec_form26as;
using form26as::cli_test::Folder;
using form26as::cli_test::shell_status;

std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Every entry of dir by name, with its size (links and special files as -1).
std::map<std::string, long long> listing(const fs::path& dir) {
  std::map<std::string, long long> names;
  for (const auto& e : fs::directory_iterator(dir)) {
    const bool plain = e.is_regular_file() && !e.is_symlink();
    names[e.path().filename().string()] = plain ? static_cast<long long>(e.file_size()) : -1;
  }
  return names;
}

struct Ran {
  int status = -1;  // exit status; 128 + signal when killed
  std::string err;
};

// Runs form26as with args, standard output and error to files under logs; kill_after, when
// given, sends SIGKILL that long after the start.
Ran run_form26as(const std::vector<std::string>& args, const fs::path& logs,
                 std::optional<std::chrono::microseconds> kill_after = std::nullopt) {
  const fs::path err = logs / "stderr.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open((logs / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errfd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(errfd, 2);
    exec_form26as(args, logs);
  }
  if (kill_after) {
    std::this_thread::sleep_for(*kill_after);
    ::kill(pid, SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ran ran;
  ran.status = shell_status(status);
  ran.err = read_bytes(err);
  return ran;
}

// A tmpfs of size bytes mounted at dir for the test's length.
struct SmallDisk {
  fs::path dir;
  bool mounted = false;
  SmallDisk(const fs::path& at, long long size) : dir(at) {
    fs::create_directories(dir);
    const std::string options = "size=" + std::to_string(size);
    mounted = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
  }
};

long long free_bytes(const fs::path& dir) {
  return static_cast<long long>(fs::space(dir).available);
}

// Fills dir's disk, with one file, until free bytes are left.
void fill_to(const fs::path& file, long long free) {
  const long long extra = free_bytes(file.parent_path()) - free;
  if (extra > 0) write_bytes(file, std::string(static_cast<std::size_t>(extra), 'f'));
}

// How the runs of one statement on a nearly full disk ended.
struct FullDiskRuns {
  int failed = 0, saved = 0;
  bool mounted = true;
};

// Converts with args (the output's path last) on a small disk of disk bytes, once for each room
// left free, over an output holding good: a run that saves leaves the folder as it was but for
// the new workbook, which holds sheet; a run that fails exits 1 with a TemporaryFileError or
// DiskFull that says what to do, and leaves the folder and the old workbook as they were.
FullDiskRuns run_on_full_disks(const Folder& s, const std::vector<std::string>& args,
                               const std::string& good, long long disk_size,
                               const std::vector<long long>& free_sizes, const std::string& sheet) {
  FullDiskRuns runs;
  for (long long free : free_sizes) {
    SCOPED_TRACE("free " + std::to_string(free));
    SmallDisk disk(s.path / "disk", disk_size);
    if (!disk.mounted) {
      runs.mounted = false;
      return runs;
    }
    const fs::path out = disk.dir / "out.xlsx";
    write_bytes(out, good);
    fill_to(disk.dir / "filler", free);
    const auto before = listing(disk.dir);
    std::vector<std::string> with_out = args;
    with_out.push_back(out.string());
    const Ran ran = run_form26as(with_out, s.path);
    auto after = listing(disk.dir);
    if (ran.status == 0) after["out.xlsx"] = before.at("out.xlsx");  // the new one may differ
    EXPECT_EQ(after, before) << ran.err;
    if (ran.status == 0) {
      ++runs.saved;
      EXPECT_TRUE(form26as::xlsx::read_xlsx(out.string()).has(sheet));
    } else {
      ++runs.failed;
      EXPECT_EQ(ran.status, 1) << ran.err;
      // Out of room for the rows (TemporaryFileError) or for the workbook (DiskFull), in words
      // that say what to do.
      const bool rows = ran.err.find("TemporaryFileError: ") != std::string::npos;
      const bool book = ran.err.find("DiskFull: ") != std::string::npos &&
                        ran.err.find("needs about") != std::string::npos;
      EXPECT_TRUE(rows || book) << ran.err;
      EXPECT_NE(ran.err.find("ake room"), std::string::npos) << ran.err;
      EXPECT_EQ(read_bytes(out), good);
    }
  }
  return runs;
}

TEST(SaveOnAFullDisk, AFailedWriteAnywhereKeepsTheOldWorkbookAndLeavesNothing) {
  Folder s;
  const fs::path pdf = s.path / "r.pdf";
  form26as::gen::draw_statement(form26as::gen::reconcile_statement(), pdf.string());
  // A good workbook of the statement, made with room to spare; it stands in for the old output.
  ASSERT_EQ(run_form26as({pdf.string(), "-o", (s.path / "good.xlsx").string()}, s.path).status, 0);
  const std::string good = read_bytes(s.path / "good.xlsx");

  // Free room when the conversion starts, from almost none to enough: the write fails in turn
  // while the rows are kept, while the sheets stream, while the zip is packed, and not at all.
  const FullDiskRuns runs =
      run_on_full_disks(s, {pdf.string(), "-o"}, good, 1024 * 1024,
                        {8 << 10, 24 << 10, 40 << 10, 48 << 10, 56 << 10, 64 << 10, 72 << 10,
                         80 << 10, 88 << 10, 96 << 10, 128 << 10, 512 << 10},
                        "Part I");
  if (!runs.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here (needs root)";
  // The table reaches both ends: some writes fail, the roomiest saves.
  EXPECT_GT(runs.failed, 0);
  EXPECT_GT(runs.saved, 0);
}

// With books, the reconciliation's sheets are written on a second thread beside the part sheets:
// a write that fails there, or on the first thread while the second is still writing, fails the
// run the same way, with the old workbook kept and nothing left behind.
TEST(SaveOnAFullDisk, WithBooksAFailedWriteOnEitherThreadKeepsTheOldWorkbook) {
  Folder s;
  const fs::path pdf = s.path / "r.pdf";
  form26as::gen::draw_statement(form26as::gen::reconcile_statement(), pdf.string());
  // Enough books lines that the lines sheet is most of the workbook's bytes.
  const fs::path books = s.path / "books.csv";
  {
    std::ofstream out(books);
    out << "Date,Party,TAN,Section,TDS\n";
    for (int i = 0; i < 6000; ++i)
      out << (i % 28 + 1) << "-07-2024,Kaveri Software,BLRK04521E,192," << 100 + i % 97 << ".00\n";
  }
  const std::vector<std::string> args = {"--books", books.string(), pdf.string(), "-o"};
  std::vector<std::string> to_good = args;
  to_good.push_back((s.path / "good.xlsx").string());
  ASSERT_EQ(run_form26as(to_good, s.path).status, 0);
  const std::string good = read_bytes(s.path / "good.xlsx");

  // The lines sheet's 3.5 MB of XML are kept twice while the file is packed: from 96 KB to 12 MB
  // free, the write fails while the part sheets and the lines stream side by side, while the
  // lines alone stream, while the zip is packed, and not at all.
  const FullDiskRuns runs = run_on_full_disks(
      s, args, good, 16 * 1024 * 1024, {96 << 10, 512 << 10, 2 << 20, 4 << 20, 6 << 20, 12 << 20},
      "Reconciliation Lines");
  if (!runs.mounted) GTEST_SKIP() << "mounting a tmpfs is not permitted here (needs root)";
  EXPECT_GT(runs.failed, 1);
  EXPECT_GT(runs.saved, 0);
}

}  // namespace

namespace {

// A kill at any moment of a long conversion leaves the folder as it was, or with the finished
// workbook: no temporary file or folder of the workbook or of the rows.
TEST(SaveKilled, ASigkillAtAnyMomentLeavesNothingBehind) {
  Folder s;
  const fs::path pdf = s.path / "large.pdf";
  form26as::gen::draw_statement(form26as::gen::large_statement(300), pdf.string());
  const fs::path folder = s.path / "out";
  fs::create_directory(folder);
  write_bytes(folder / "old.xlsx", "an old workbook");
  write_bytes(folder / "notes.txt", "kept");

  // How long a whole run takes here, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run_form26as({pdf.string(), "-o", (s.path / "timing.xlsx").string()}, s.path).status,
            0);
  const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);

  for (double at : {0.05, 0.2, 0.4, 0.6, 0.75, 0.85, 0.92, 0.97, 1.0}) {
    SCOPED_TRACE("killed at " + std::to_string(at) + " of " + std::to_string(whole.count()) +
                 " us");
    const auto before = listing(folder);
    const auto delay = std::chrono::microseconds(static_cast<long long>(whole.count() * at));
    const Ran ran =
        run_form26as({pdf.string(), "-o", (folder / "old.xlsx").string()}, s.path, delay);
    auto after = listing(folder);
    if (ran.status == 0 || read_bytes(folder / "old.xlsx") != "an old workbook") {
      // Finished before the kill: the workbook in place is whole.
      EXPECT_TRUE(form26as::xlsx::read_xlsx((folder / "old.xlsx").string()).has("Part I"));
      after["old.xlsx"] = before.at("old.xlsx");
    }
    EXPECT_EQ(after, before);
    write_bytes(folder / "old.xlsx", "an old workbook");
  }
}

}  // namespace
