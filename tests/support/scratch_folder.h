// A fresh folder under the system's temporary folder for a test, removed with everything in it
// when the value goes. Header only: any test that has tests/ on its include path may use it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace form26as::testing {

struct ScratchFolder {
  std::filesystem::path path;
  // prefix names the folder ("prefix.XXXXXX"), so a folder left by a killed run says whose it is.
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~ScratchFolder() {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

}  // namespace form26as::testing
