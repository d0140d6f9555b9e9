// The usual names of a ledger's columns, as a table, and the header row they find.
#include "books/columns.h"

#include <algorithm>
#include <utility>

#include "books/source_file.h"
#include "text/text.h"

namespace form26as {
namespace {

// Matches header texts to column roles and finds the row that serves as header. name_columns maps
// one row, find_header applies it row by row until has_required is met, and fail_no_header
// explains a failure from the likeliest row that search kept. Both sides of a match are in
// normalise_header's form, so a usual name written with a capital or a dot would never match. A
// Role's number indexes ROLE_NAMES and RoleColumns, so this list must follow the order of the
// enum.
constexpr std::array<std::string_view, ROLE_COUNT> ROLE_NAMES = {
    "tan", "party", "date", "section", "tds", "debit", "credit", "amount"};

// Header names as normalise_header gives them.
constexpr std::pair<Role, std::string_view> USUAL_NAMES[] = {
    {Role::tan, "tan"},
    {Role::tan, "tan of deductor"},
    {Role::tan, "deductor tan"},
    {Role::tan, "tan no"},
    {Role::tan, "tan number"},
    {Role::party, "party"},
    {Role::party, "party name"},
    {Role::party, "particulars"},
    {Role::party, "name"},
    {Role::party, "deductor"},
    {Role::party, "deductor name"},
    {Role::party, "name of deductor"},
    {Role::party, "customer"},
    {Role::party, "customer name"},
    {Role::party, "ledger"},
    {Role::party, "ledger name"},
    {Role::date, "date"},
    {Role::date, "voucher date"},
    {Role::date, "vch date"},
    {Role::date, "transaction date"},
    {Role::date, "date of deduction"},
    {Role::date, "invoice date"},
    {Role::date, "posting date"},
    {Role::section, "section"},
    {Role::section, "tds section"},
    {Role::section, "section code"},
    {Role::tds, "tds"},
    {Role::tds, "tds amount"},
    {Role::tds, "tds deducted"},
    {Role::tds, "tax deducted"},
    {Role::tds, "tds receivable"},
    {Role::tds, "tcs"},
    {Role::tds, "tcs amount"},
    {Role::debit, "debit"},
    {Role::debit, "debit amount"},
    {Role::debit, "dr"},
    {Role::credit, "credit"},
    {Role::credit, "credit amount"},
    {Role::credit, "cr"},
    {Role::amount, "amount"},
    {Role::amount, "gross amount"},
    {Role::amount, "amount paid/credited"},
    {Role::amount, "invoice amount"},
    {Role::amount, "bill amount"},
    {Role::amount, "taxable value"},
};

// Compared with row numbers, not indexes. The message in fail_no_header spells out 30 and
// load_table cuts its prefix at 30 lines, so change them together.
constexpr std::size_t HEADER_ROWS = 30;

std::size_t at(Role role) {
  return static_cast<std::size_t>(role);
}

// The part must not be empty, or the loop would never end.
void erase_all(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

std::size_t count_roles(const RoleColumns& columns) {
  return static_cast<std::size_t>(
      std::count_if(columns.begin(), columns.end(), [](const auto& c) { return c.has_value(); }));
}

// Starts with a space so that it can be appended straight to a role's name; empty when the user
// did not name the role.
std::string user_name(const std::vector<ColumnName>& user, Role role) {
  for (const auto& [name, text] : user) {
    if (name == role_name(role)) return " (\"" + text + "\")";
  }
  return "";
}

}  // namespace

std::string_view role_name(Role role) {
  return ROLE_NAMES[at(role)];
}

std::string normalise_header(std::string_view text) {
  std::string folded = to_lower(trim(text));
  // Units go while their dots are still there, and after lower-casing, so that "(Rs.)" matches.
  for (const std::string_view unit : {"(\u20B9)", "(rs.)", "(rs)"}) erase_all(folded, unit);
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < folded.size();) {
    const char32_t c = next_code_point(folded, i);
    // Leaves no gap behind: "T.D.S." becomes "tds".
    if (c == U'.' || c == U':') continue;
    if (is_whitespace(c)) {
      // A blank is only remembered, and written before the next kept character, so "TDS Amount
      // (Rs.)" ends as "tds amount" without a trailing space.
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    append_utf8(out, c);
  }
  return out;
}

RoleColumns name_columns(const TableRow& row, const std::vector<ColumnName>& user) {
  std::vector<std::pair<Role, std::string>> named;
  std::array<bool, ROLE_COUNT> user_named{};
  for (const auto& [role_text, header] : user) {
    for (std::size_t r = 0; r < ROLE_COUNT; ++r) {
      if (ROLE_NAMES[r] != role_text) continue;
      named.emplace_back(static_cast<Role>(r), normalise_header(header));
      user_named[r] = true;
    }
  }
  RoleColumns columns{};
  for (const Cell& cell : row.cells) {
    if (cell.kind != Cell::Kind::text) continue;
    const std::string name = normalise_header(cell.text);
    std::optional<Role> role;
    for (const auto& [r, text] : named) {
      // No break here: if the user gave two roles the same header, the later one takes the cell.
      if (text == name) role = r;
    }
    for (std::size_t i = 0; !role && i < std::size(USUAL_NAMES); ++i) {
      // Naming a role switches off its usual names: with "tds=TDS Recd", a column headed "TDS" is
      // not taken for tds.
      if (USUAL_NAMES[i].second == name && !user_named[at(USUAL_NAMES[i].first)]) {
        role = USUAL_NAMES[i].first;
      }
    }
    if (role && !columns[at(*role)]) columns[at(*role)] = cell.column;
  }
  return columns;
}

bool has_required(const RoleColumns& c) {
  return c[at(Role::date)] && (c[at(Role::tds)] || (c[at(Role::debit)] && c[at(Role::credit)])) &&
         (c[at(Role::tan)] || c[at(Role::party)]);
}

HeaderSearch find_header(const Table& table, const std::vector<ColumnName>& user) {
  HeaderSearch search;
  bool any = false;
  // Stops at the first row numbered above the limit, so it counts on rows being in ascending
  // order.
  for (std::size_t i = 0; i < table.rows.size() && table.rows[i].number <= HEADER_ROWS; ++i) {
    if (table.rows[i].cells.empty()) continue;
    const RoleColumns columns = name_columns(table.rows[i], user);
    const std::size_t roles = count_roles(columns);
    // The first row with cells is kept even when it names no role, so a failure has a row to
    // quote; later rows must name strictly more.
    if (!any || roles > search.likeliest_roles) {
      any = true;
      search.likeliest = i;
      search.likeliest_columns = columns;
      search.likeliest_roles = roles;
    }
    if (has_required(columns)) {
      search.header = i;
      search.columns = columns;
      return search;
    }
  }
  return search;
}

// Call only when the search found no header. The tests below mirror has_required, so at least one
// entry is then missing; a change to one needs the same change in the other.
void fail_no_header(const Table& table, const HeaderSearch& search,
                    const std::vector<ColumnName>& user) {
  const RoleColumns& c = search.likeliest_columns;
  std::vector<std::string> missing;
  if (!c[at(Role::date)]) missing.push_back("date" + user_name(user, Role::date));
  if (!c[at(Role::tds)] && !(c[at(Role::debit)] && c[at(Role::credit)])) {
    missing.push_back("tds" + user_name(user, Role::tds) + " (or debit and credit)");
  }
  if (!c[at(Role::tan)] && !c[at(Role::party)]) missing.push_back("tan or party");
  std::string what = "has no header row with the columns it needs in its first 30 rows: ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Joins as "a, b and c".
    what += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
  }
  what += missing.size() == 1 ? " is missing. " : " are missing. ";
  // likeliest is 0 when no row had cells, so the row itself is checked before it is quoted.
  if (search.likeliest < table.rows.size() && !table.rows[search.likeliest].cells.empty()) {
    const TableRow& row = table.rows[search.likeliest];
    what += "Row " + std::to_string(row.number) + " has ";
    for (std::size_t i = 0; i < row.cells.size() && i < 20; ++i) {
      what += (i == 0 ? "\"" : ", \"") + row.cells[i].text + "\"";
    }
    what += row.cells.size() > 20 ? ", …. " : ". ";
  } else {
    what += "No row has any text. ";
  }
  what +=
      "Rename the columns as the usual names, or name them with --books-columns (e.g. "
      "\"tds=TDS Recd,date=Doc Date,party=Customer\").";
  fail_file(table.file, what);
}

}  // namespace form26as
