/*
 * Small text helpers: looking up header details, shortening paths, wording the password hint,
 * wrapping lines and erasing secrets.
 */
#include "conversion/texts.h"

#include <string.h>  // explicit_bzero

#include <filesystem>

namespace form26as {

std::string detail_text(const Meta& meta, std::string_view key) {
  auto it = meta.find(std::string(key));
  return it != meta.end() && it->second ? *it->second : std::string();
}

std::string display_name(const std::string& path) {
  // Going through char8_t makes the path be taken as UTF-8.
  const std::u8string file =
      std::filesystem::path(std::u8string(path.begin(), path.end())).filename().u8string();
  std::string name(file.begin(), file.end());
  return name.empty() ? path : name;
}

std::string password_hint_sentence() {
  std::string hint(PASSWORD_HINT);
  if (!hint.empty() && hint[0] >= 'a' && hint[0] <= 'z')
    hint[0] = static_cast<char>(hint[0] - 'a' + 'A');
  return hint + ".";
}

std::string wrap_words(std::string_view text, std::size_t width) {
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // The 1 is the joining space; an empty line skips this test, so an overlong word is still
    // placed.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    // Consecutive spaces yield empty words, which are dropped, so they collapse into one.
    if (!word.empty()) line += (line.empty() ? "" : " ") + std::string(word);
    at = end + 1;
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

void wipe(std::string& secret) noexcept {
  // An ordinary memset could be optimised away as a dead store; explicit_bzero is not.
  explicit_bzero(secret.data(), secret.capacity());
  secret.clear();
}

}  // namespace form26as
