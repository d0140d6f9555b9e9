#include "conversion/convert.h"

namespace form26as {
namespace {

bool ends_with_pdf(std::string_view text) {
  if (text.size() < 4) return false;
  std::string_view tail = text.substr(text.size() - 4);
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return tail[0] == '.' && lower(tail[1]) == 'p' && lower(tail[2]) == 'd' && lower(tail[3]) == 'f';
}

}  // namespace

std::string default_out(const std::string& inp) {
  std::string out = inp;
  if (ends_with_pdf(out)) {
    out.erase(out.size() - 4);
  } else if (!out.empty() && out.back() == '\n' &&
             ends_with_pdf(std::string_view(out).substr(0, out.size() - 1))) {
    // A single line feed after the extension still counts as its end; the line feed stays.
    out.erase(out.size() - 5, 4);
  }
  return out + "_26AS.xlsx";
}

}  // namespace form26as
