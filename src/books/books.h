/**
 * @file books.h
 *
 * @brief A firm's books read into lines of tax booked: a TDS receivable ledger or register, as
 *        CSV/TSV text, XLSX or XLS, cut into one line per row with its date, the deductor's TAN
 *        (or PAN) or party, section, amounts and source row. Knows nothing of statements.
 *
 * @code
 *     #include "books/books.h"
 *
 *     namespace fa = form26as;
 *
 *     fa::BooksOptions options;
 *     options.columns = fa::parse_column_names("tds=TDS Recd,date=Doc Date");
 *     fa::Books books = fa::read_books("ledger.xlsx", options);
 *     for (const fa::BooksLine& line : books.lines) {
 *       if (!line.problem.empty()) list_unreadable(line);  // never drop such a line
 *     }
 * @endcode
 */
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace form26as {

// Money exactly, in paise (hundredths of a rupee).
using Paise = std::int64_t;

// A calendar date that exists.
struct Date {
  int year = 0, month = 0, day = 0;
  auto operator<=>(const Date&) const = default;
};

// One row of the books below the header row that is neither blank nor a balance or total row.
struct BooksLine {
  std::size_t row = 0;          // 1-based row (text: the line) on which the row starts
  std::optional<Date> date;     // nullopt when unreadable (problem then says so)
  std::string tan;              // a TAN or PAN, upper case; "" when the row has none or other text
  std::string party;            // the party cell as written, trimmed; "" without a party column
  std::string section;          // as written, trimmed; "" without a section column
  std::optional<Paise> amount;  // the optional amount column; nullopt without it or unreadable
  std::optional<Paise> tax;     // tds, or debit - credit; nullopt when unreadable
  std::string problem;          // "" for a readable line; else why its date or tax cannot be read
};

enum class BooksFormat { text, xlsx, xls };

// A books file read whole.
struct Books {
  std::string file;  // the path as given
  BooksFormat format = BooksFormat::text;
  std::size_t header_row = 0;    // 1-based
  std::vector<BooksLine> lines;  // in the file's order, unreadable ones included
  std::size_t skipped_rows = 0;  // blank rows and balance or total rows below the header
};

// A column role and the header text the user named for it: ("tds", "TDS Recd").
using ColumnName = std::pair<std::string, std::string>;

struct BooksOptions {
  std::optional<std::string> sheet;  // the sheet of a workbook to read; nullopt: first visible
  std::vector<ColumnName> columns;   // header texts named by the user, over the usual names
};

// A party name and the TAN (or PAN) the user assigns it, from a map file.
struct MapEntry {
  std::string party;  // as written, trimmed
  std::string tan;    // upper case
  std::size_t row = 0;
};

// The books file cannot be used: missing, empty, binary, corrupt, protected by a password, no
// header row with the required columns, no such sheet. The message names the file (and the row
// where there is one) and says what to do.
struct BooksFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A column naming ("tds=TDS Recd,…") that cannot be used: an unknown role, no '=', a role twice.
struct BadColumnNames : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses "role=Header text,role=Header text" (roles: tan, party, date, section, tds, debit,
// credit, amount). Throws BadColumnNames.
std::vector<ColumnName> parse_column_names(std::string_view spec);

// Reads the books file at path (format found by content), finds its header row and reads every
// row below it. Throws BooksFileError; std::bad_alloc.
Books read_books(const std::string& path, const BooksOptions& options = {});

// Reads a map of party names to TANs (CSV or XLSX, two columns, header row optional). Throws
// BooksFileError.
std::vector<MapEntry> read_books_map(const std::string& path);

// The readers of single cells, as read_books applies them to text cells.
std::optional<Paise> parse_amount(std::string_view text);  // nullopt: not an amount
std::optional<Date> parse_date(std::string_view text);     // nullopt: not a date
bool is_tan(std::string_view text);                        // 4 letters, 5 digits, 1 letter
bool is_pan(std::string_view text);                        // 5 letters, 4 digits, 1 letter

}  // namespace form26as
