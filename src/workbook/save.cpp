#include "workbook/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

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
      return tmp.string();
    }
    if (errno != EEXIST) fail(out_path, std::strerror(errno));
  }
  fail(out_path, "no free name for a temporary file in " + folder.string());
}

void commit_temp(const std::string& tmp, const std::string& out_path) {
  struct stat existing {};
  if (::stat(out_path.c_str(), &existing) == 0) ::chmod(tmp.c_str(), existing.st_mode & 07777);
  std::error_code ec;
  fs::rename(tmp, out_path, ec);
  if (ec) fail(out_path, ec.message());
}

void remove_temp(const std::string& tmp) noexcept {
  std::error_code ec;
  fs::remove(tmp, ec);
}

}  // namespace form26as
