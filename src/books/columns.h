// What each column of a books file holds: the table of usual header names, the user's own names,
// and the search for the header row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "books/books.h"
#include "books/table.h"

namespace form26as {

enum class Role { tan, party, date, section, tds, debit, credit, amount };
inline constexpr std::size_t ROLE_COUNT = 8;

// "tan", "party", …, as --books-columns names them.
std::string_view role_name(Role role);

// A header text as it is compared: trimmed, case folded, "(₹)", "(Rs)", "(Rs.)", "." and ":"
// dropped, white space collapsed to single spaces.
std::string normalise_header(std::string_view text);

// The column (0-based) of each role in one row; nullopt for roles the row does not name.
using RoleColumns = std::array<std::optional<std::size_t>, ROLE_COUNT>;

// The roles the text cells of row name: a cell equal to a name the user gave takes that role;
// other cells take a role of the table the user did not name. The first column wins a role.
RoleColumns name_columns(const TableRow& row, const std::vector<ColumnName>& user);

// Whether columns has date; tds (or debit and credit); tan or party.
bool has_required(const RoleColumns& columns);

// The result of looking for the header row in a table's first 30 rows.
struct HeaderSearch {
  std::optional<std::size_t> header;  // index into table.rows of the header row
  RoleColumns columns{};              // the header row's columns
  std::size_t likeliest = 0;          // index of the row naming the most roles (for messages)
  RoleColumns likeliest_columns{};
  std::size_t likeliest_roles = 0;
};

// Looks at the rows numbered 1 to 30 for the first that has the required columns. Linear.
HeaderSearch find_header(const Table& table, const std::vector<ColumnName>& user);

// Throws BooksFileError: no header row; the message names what is missing and the texts of the
// likeliest row, and says how to name the columns.
[[noreturn]] void fail_no_header(const Table& table, const HeaderSearch& search,
                                 const std::vector<ColumnName>& user);

}  // namespace form26as
