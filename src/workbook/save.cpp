#include "workbook/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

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

// The temporary files now open, kept where a signal handler can reach them without allocating:
// an interrupted program removes them on its way out, so no half-written workbook stays behind.
constexpr int TEMP_SLOTS = 64;
constexpr std::size_t TEMP_PATH_MAX = 4096;
char temp_paths[TEMP_SLOTS][TEMP_PATH_MAX];
std::atomic<bool> temp_used[TEMP_SLOTS];
std::atomic<bool> temp_claimed[TEMP_SLOTS];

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

// Async-signal-safe: no allocation, no lock, only unlink and rmdir (a folder goes when empty).
void unlink_tracked() noexcept {
  for (int i = 0; i < TEMP_SLOTS; ++i) {
    if (!temp_used[i].load(std::memory_order_acquire)) continue;
    if (::unlink(temp_paths[i]) != 0) ::rmdir(temp_paths[i]);
  }
}

extern "C" void remove_temps_and_reraise(int sig) {
  unlink_tracked();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void remove_temps_on_signals() {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    action.sa_handler = remove_temps_and_reraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
  }
}

void remove_open_temps() noexcept {
  // Outside a signal handler a temporary folder goes with whatever it still holds.
  for (int i = 0; i < TEMP_SLOTS; ++i) {
    if (!temp_used[i].load(std::memory_order_acquire)) continue;
    std::error_code ec;
    fs::remove_all(temp_paths[i], ec);
  }
}

std::string make_temp_folder_beside(const std::string& out_path) {
  std::string pattern = (folder_of(fs::path(out_path)) / ".form26as-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) fail(out_path, std::strerror(errno));
  track_temp(pattern);
  return pattern;
}

void remove_temp_folder(const std::string& folder) noexcept {
  std::error_code ec;
  fs::remove_all(folder, ec);
  untrack_temp(folder);
}

void ensure_writable(const std::string& out_path) {
  if (out_path.empty()) throw WorkbookError("cannot write the workbook: no output path given");
  const fs::path out(out_path);
  if (!out.has_filename()) fail(out_path, "the path names a folder, not a file");
  const fs::path folder = folder_of(out);
  std::error_code ec;
  const fs::file_status folder_status = fs::status(folder, ec);
  if (!fs::exists(folder_status)) fail(out_path, "the folder " + folder.string() + " does not exist");
  if (!fs::is_directory(folder_status)) fail(out_path, folder.string() + " is not a folder");
  const fs::file_status status = fs::status(out, ec);
  if (fs::is_directory(status)) fail(out_path, "a folder of that name is in the way");
  if (fs::exists(status) && ::access(out.c_str(), W_OK) != 0) fail(out_path, std::strerror(errno));
  remove_temp(make_temp_beside(out_path));
}

std::string make_temp_beside(const std::string& out_path) {
  const fs::path out(out_path);
  const fs::path folder = folder_of(out);
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A short hidden name: a long output name must not make the temporary one too long.
    const fs::path tmp = folder / (".form26as-" + std::to_string(random() % 1000000000) + ".xlsx.tmp");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      track_temp(tmp.string());
      return tmp.string();
    }
    if (errno != EEXIST) fail(out_path, std::strerror(errno));
  }
  fail(out_path, "no free name for a temporary file in " + folder.string());
}

void commit_temp(const std::string& tmp, const std::string& out_path) {
  struct stat existing {};
  if (::stat(out_path.c_str(), &existing) == 0) ::chmod(tmp.c_str(), existing.st_mode & 07777);
  // The workbook's bytes reach the disk before its name does, so a crash or power cut leaves
  // the old file or the whole new one, never an empty or partial one.
  const int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    const std::string why = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    fail(out_path, why);
  }
  ::close(fd);
  std::error_code ec;
  fs::rename(tmp, out_path, ec);
  if (ec) fail(out_path, ec.message());
  untrack_temp(tmp);
}

void remove_temp(const std::string& tmp) noexcept {
  std::error_code ec;
  fs::remove(tmp, ec);
  untrack_temp(tmp);
}

}  // namespace form26as
