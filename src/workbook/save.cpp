#include "workbook/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include "workbook/book_files.h"
#include "workbook/errors.h"

namespace form26as {

namespace fs = std::filesystem;

namespace {

fs::path folder_of(const fs::path& out) {
  fs::path folder = out.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

[[noreturn]] void fail(const std::string& out_path, const std::string& why) {
  throw WorkbookError("cannot write " + out_path + ": " + why);
}

// The temporary files that have a name, kept where a signal handler can reach them without
// allocating: an interrupted program removes them on its way out.
constexpr int TEMP_SLOTS = 64;
constexpr std::size_t TEMP_PATH_MAX = 4096;
char temp_paths[TEMP_SLOTS][TEMP_PATH_MAX];
std::atomic<bool> temp_used[TEMP_SLOTS];
std::atomic<bool> temp_claimed[TEMP_SLOTS];

// Held while a finished workbook gets its name, and for good by remove_open_temps: once the
// program is ending, no save makes a name any more.
std::mutex naming;
bool ending = false;

void track_temp(const std::string& tmp) {
  if (tmp.size() >= TEMP_PATH_MAX) return;
  for (int i = 0; i < TEMP_SLOTS; ++i) {
    if (temp_claimed[i].exchange(true)) continue;
    std::memcpy(temp_paths[i], tmp.c_str(), tmp.size() + 1);
    temp_used[i].store(true, std::memory_order_release);
    return;
  }
}

void untrack_temp(const std::string& tmp) {
  for (int i = 0; i < TEMP_SLOTS; ++i) {
    if (temp_used[i].load(std::memory_order_acquire) && tmp == temp_paths[i]) {
      temp_used[i].store(false, std::memory_order_release);
      temp_claimed[i].store(false, std::memory_order_release);
      return;
    }
  }
}

// Async-signal-safe: no allocation, no lock, only unlink.
void unlink_tracked() noexcept {
  for (int i = 0; i < TEMP_SLOTS; ++i) {
    if (temp_used[i].load(std::memory_order_acquire)) ::unlink(temp_paths[i]);
  }
}

extern "C" void remove_temps_and_reraise(int sig) {
  unlink_tracked();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

std::string hidden_name(const std::string& folder) {
  static thread_local std::mt19937_64 random(std::random_device{}());
  // Short: a long output name must not make the temporary one too long.
  return (fs::path(folder) / (".form26as-" + std::to_string(random() % 1000000000) + ".xlsx.tmp"))
      .string();
}

std::string proc_path(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A nameless file gets a name: linkat through /proc, which needs no privilege (unlike
// AT_EMPTY_PATH).
int link_nameless(int fd, const std::string& name) {
  return ::linkat(AT_FDCWD, proc_path(fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0
             ? 0
             : errno;
}

void sync_folder(const std::string& folder) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// A file that is there and not a regular file, or a link to nothing, is refused; a link is
// followed to the file it names at the end.
fs::path settle_target(const std::string& out_path) {
  const fs::path out(out_path);
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(out, ec);
  if (!fs::exists(own)) return out;
  const fs::file_status status = fs::status(out, ec);
  if (fs::is_symlink(own) && !fs::exists(status)) {
    fail(out_path, "it is a link to " + fs::read_symlink(out, ec).string() +
                       ", which does not exist; name the file itself");
  }
  if (fs::is_directory(status)) fail(out_path, "a folder of that name is in the way");
  if (!fs::is_regular_file(status)) {
    fail(out_path,
         "it is not a regular file (a device, a pipe or a socket), which a workbook "
         "must not replace; choose a file name");
  }
  return fs::is_symlink(own) ? fs::canonical(out, ec) : out;
}

// A new workbook may be read and written by group or others only when they can read the statement.
mode_t allowed_by(const std::string& statement_path) {
  struct stat st {};
  if (statement_path.empty() || ::stat(statement_path.c_str(), &st) != 0) return 0666;
  return 0600 | ((st.st_mode & S_IRGRP) ? 0060 : 0) | ((st.st_mode & S_IROTH) ? 0006 : 0);
}

}  // namespace

SavePlan plan_save(const std::string& out_path, const std::string& statement_path) {
  if (out_path.empty()) throw WorkbookError("cannot write the workbook: no output path given");
  if (!fs::path(out_path).has_filename()) fail(out_path, "the path names a folder, not a file");
  const fs::path given_folder = folder_of(fs::path(out_path));
  std::error_code ec;
  const fs::file_status folder_status = fs::status(given_folder, ec);
  if (!fs::exists(folder_status))
    fail(out_path, "the folder " + given_folder.string() + " does not exist");
  if (!fs::is_directory(folder_status)) fail(out_path, given_folder.string() + " is not a folder");

  SavePlan plan;
  plan.shown = out_path;
  plan.path = settle_target(out_path).string();
  plan.folder = folder_of(fs::path(plan.path)).string();
  plan.allowed = allowed_by(statement_path);
  struct stat st {};
  if (::stat(plan.path.c_str(), &st) == 0) {
    if (::access(plan.path.c_str(), W_OK) != 0) fail(out_path, std::strerror(errno));
    plan.exists = true;
    plan.mode = st.st_mode & 07777;
    plan.uid = st.st_uid;
    plan.gid = st.st_gid;
  }
  const int probe = nameless_file(plan.folder);
  if (probe < 0) fail(out_path, std::strerror(errno));
  ::close(probe);
  return plan;
}

[[noreturn]] void fail_write(const std::string& shown, const std::string& folder, int error) {
  if (error == ENOSPC || error == EDQUOT) {
    throw DiskFull("cannot save " + shown + ": the disk holding " + folder +
                   " is full; the old file there stays as it was. Make room there or save the "
                   "workbook in another folder");
  }
  fail(shown, "a write failed (" + std::string(std::strerror(error)) + ")");
}

bool disk_nearly_full(const std::string& folder) noexcept {
  struct statvfs fsinfo {};
  if (::statvfs(folder.c_str(), &fsinfo) != 0) return false;
  return static_cast<unsigned long long>(fsinfo.f_bavail) * fsinfo.f_frsize < 1024 * 1024;
}

int make_named_temp(const std::string& folder, const std::string& shown, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = hidden_name(folder);
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      track_temp(name);
      return fd;
    }
    if (errno != EEXIST) fail(shown, std::strerror(errno));
  }
  fail(shown, "no free name for a temporary file in " + folder);
}

void put_in_place(int fd, const std::string& named_tmp, const SavePlan& plan) {
  std::lock_guard<std::mutex> lock(naming);
  if (ending) {
    if (!named_tmp.empty()) remove_temp(named_tmp);
    fail(plan.shown, "the program is ending");
  }
  if (named_tmp.empty() && !plan.exists) {
    // No file of that name: the workbook takes the name directly, in one step.
    const int error = link_nameless(fd, plan.path);
    if (error == 0) return sync_folder(plan.folder);
    if (error != EEXIST) fail_write(plan.shown, plan.folder, error);
  }
  std::string tmp = named_tmp;
  if (tmp.empty()) {
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      tmp = hidden_name(plan.folder);
      error = link_nameless(fd, tmp);
    }
    if (error != 0) fail_write(plan.shown, plan.folder, error);
    track_temp(tmp);
  }
  std::error_code ec;
  fs::rename(tmp, plan.path, ec);
  if (ec) {
    remove_temp(tmp);
    fail(plan.shown, ec.message());
  }
  untrack_temp(tmp);
  sync_folder(plan.folder);
}

void remove_temp(const std::string& tmp) noexcept {
  ::unlink(tmp.c_str());
  untrack_temp(tmp);
}

void remove_temps_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal the program was started with ignored stays ignored: under nohup a hang-up must
    // not end the batch.
    struct sigaction found {};
    if (::sigaction(sig, nullptr, &found) == 0 && !(found.sa_flags & SA_SIGINFO) &&
        found.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = remove_temps_and_reraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void remove_open_temps() noexcept {
  static std::atomic<bool> called{false};
  if (called.exchange(true)) return;
  // Kept locked: a save that finishes later finds the program ending and makes no name.
  naming.lock();
  ending = true;
  unlink_tracked();
}

}  // namespace form26as
