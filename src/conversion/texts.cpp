#include "conversion/texts.h"

#include <string.h>  // explicit_bzero

#include <filesystem>

namespace form26as {

std::string detail_text(const Meta& meta, std::string_view key) {
  auto it = meta.find(std::string(key));
  return it != meta.end() && it->second ? *it->second : std::string();
}

std::string display_name(const std::string& path) {
  const std::u8string file = std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
  std::string name(file.begin(), file.end());
  return name.empty() ? path : name;
}

void wipe(std::string& secret) noexcept {
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

}  // namespace form26as
