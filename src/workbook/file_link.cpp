#include "workbook/file_link.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace form26as {
namespace {

namespace fs = std::filesystem;

// The path made absolute, its links resolved as far as it exists, and "." and ".." gone.
fs::path settled(const std::string& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = fs::path(path);
  fs::path resolved = fs::weakly_canonical(absolute, ec);
  return (ec ? absolute : resolved).lexically_normal();
}

// Whether folder is an ancestor of path (or the same), component by component: /a/bc is not
// under /a/b.
bool is_under(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the empty last component of a path ending in "/"
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

std::string percent_encoded(std::string_view path) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char ch : path) {
    const auto byte = static_cast<unsigned char>(ch);
    const bool kept = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                      (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                      byte == '~' || byte == '/';
    if (kept) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(HEX[byte >> 4]);
      out.push_back(HEX[byte & 0x0F]);
    }
  }
  return out;
}

FileLink file_link(const std::string& from, const std::string& target) {
  const fs::path folder = settled(from.empty() ? "." : from);
  const fs::path file = settled(target);
  if (is_under(file.parent_path(), folder)) {
    const std::string relative = file.lexically_relative(folder).generic_string();
    return FileLink{percent_encoded(relative), relative};
  }
  return FileLink{"file://" + percent_encoded(file.generic_string()), file.string()};
}

}  // namespace form26as
