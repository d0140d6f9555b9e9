#include "window/format.h"

#include "conversion/texts.h"
#include "window/look.h"

namespace form26as {

std::string count_text(const std::variant<std::int64_t, std::string>& count) {
  if (const auto* n = std::get_if<std::int64_t>(&count)) return std::to_string(*n);
  return std::get<std::string>(count);
}

std::string running_status(int pages_read, int page_count) {
  std::string text = RUNNING_STATUS;
  if (page_count <= 0) return text;
  return text + "  page " + group_indian(std::to_string(pages_read)) + " of " +
         group_indian(std::to_string(page_count));
}

std::string suggested_name(std::string_view path) {
  std::size_t cut = path.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

std::string credit_label_text(double credit) {
  return "  Total Tax Credit (I + IV + VI):   " + inr(credit) + "  ";
}

std::string success_text(const Meta& meta, double credit, const std::string& out_path) {
  return "Excel created successfully.\n"
         "\n"
         "Assessee: " +
         detail_text(meta, "Name of Assessee") + "\n" + "PAN: " + detail_text(meta, "PAN") +
         "   FY: " + detail_text(meta, "Financial Year") + "\n" +
         "Total Tax Credit (I+IV+VI): " + inr(credit) +
         "\n"
         "\n"
         "Saved to:\n" +
         out_path;
}

}  // namespace form26as
