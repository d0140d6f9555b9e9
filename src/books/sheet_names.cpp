// Choosing a workbook's sheet by the name the user gave.
#include <string_view>
#include <vector>

#include "books/sheets.h"
#include "text/text.h"

namespace form26as {

std::size_t find_sheet(const std::vector<std::string>& names, const std::string& sheet) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == sheet) return i;
  }
  // The exact pass above covers the whole list before this one starts, so with sheets "ledger" and
  // "Ledger" a request for "Ledger" gives index 1, not the earlier near match.
  const std::string wanted = to_lower(trim(sheet));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (to_lower(trim(names[i])) == wanted) return i;
  }
  return names.size();
}

void fail_no_sheet(std::string_view path, const std::string& sheet,
                   const std::vector<std::string>& names) {
  std::string list;
  // The separator goes before each name but the first, giving "A", "B".
  for (const std::string& name : names) list += (list.empty() ? "\"" : ", \"") + name + "\"";
  fail_file(path, "has no sheet \"" + sheet + "\"; its sheets are " +
                      (list.empty() ? std::string("none") : list) +
                      ". Give one of these names as the sheet to read.");
}

}  // namespace form26as
