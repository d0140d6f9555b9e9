// The user's own names for a ledger's columns: "tds=TDS Recd,date=Doc Date,party=Customer".
#include <array>
#include <string>

#include "books/books.h"
#include "books/columns.h"
#include "text/text.h"

namespace form26as {

// Cuts a comma-separated list of role=header pairs into lower-cased roles and header texts as
// typed, in the order given and with no role twice. The first item that does not fit ends the call
// with BadColumnNames. A header cannot hold a comma but may hold "=", since an item is split at
// its first one. name_columns normalises the headers later.
std::vector<ColumnName> parse_column_names(std::string_view text) {
  static constexpr std::string_view ROLES = "tan, party, date, section, tds, debit, credit, amount";
  std::vector<ColumnName> names;
  std::size_t start = 0;
  // With <=, an empty text still runs once and is refused, and the empty item after a trailing
  // comma is seen: "tds=X," passes, "," and "tds=X,," do not.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    const std::string_view item = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) {
      if (comma == text.size() && !names.empty()) break;  // a trailing comma
      throw BadColumnNames(
          "a column naming is empty. Write role=Header text pairs separated by commas, e.g. "
          "\"tds=TDS Recd,date=Doc Date\".");
    }
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      throw BadColumnNames("\"" + std::string(item) +
                           "\" has no '='. Write role=Header text, e.g. \"tds=TDS Recd\".");
    }
    const std::string role = to_lower(trim(item.substr(0, equals)));
    const std::string header(trim(item.substr(equals + 1)));
    bool known = false;
    // Roles are checked against role_name; ROLES only feeds the message and must be kept in step
    // by hand.
    for (std::size_t r = 0; r < ROLE_COUNT; ++r) known |= role_name(static_cast<Role>(r)) == role;
    if (!known) {
      throw BadColumnNames("\"" + role + "\" is not a column role. The roles are " +
                           std::string(ROLES) + ".");
    }
    if (header.empty()) {
      throw BadColumnNames("the column " + role + " is given no header text. Write " + role +
                           "=Header text.");
    }
    for (const ColumnName& earlier : names) {
      if (earlier.first == role) {
        throw BadColumnNames("the column " + role + " is named twice. Name each column once.");
      }
    }
    names.emplace_back(role, header);
  }
  return names;
}

}  // namespace form26as
