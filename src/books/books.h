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

// Parses the user's column naming "role=Header text,role=Header text" (roles: tan, party, date,
// section, tds, debit, credit, amount; case of the role and spaces around either side do not
// matter; a trailing comma is allowed). Gives the pairs in the order written, roles lower case,
// header texts trimmed. Throws BadColumnNames for an empty text or item, an item without '=', an
// unknown role, a role without header text, or a role named twice. A header text cannot itself
// hold a comma.
std::vector<ColumnName> parse_column_names(std::string_view text);

// Reads the books file at path whole. The format is found by content, whatever the extension: a
// zip is an XLSX (its first visible sheet, or options.sheet compared exactly then ignoring case),
// an OLE2 file an XLS (read through FreeXL, which cannot tell hidden sheets: its first sheet),
// anything else CSV/TSV text (UTF-8, UTF-16 with a BOM, else Windows-1252; the delimiter of , ;
// TAB | with which the header row is found, the one splitting it into the most fields when
// several do; options.sheet is not used). The header row is the first of rows 1 to 30 that has
// the required columns (date; tds, or debit and credit; tan or party), by the usual names or the
// names in options.columns, which go over the usual ones (a role the user names is found by that
// name alone). Every row below it is a line or counted in skipped_rows (blank, or a balance or
// total row by its party, or by its first cell without a party column). Gives the lines in the
// file's order. Throws BooksFileError (missing, a folder, empty, binary, damaged, protected by a
// password, no such sheet, no header row); std::bad_alloc. Linear in the file's size; holds the
// file, its rows and its lines in memory at once.
// Watch for: a line with problem set has no date or no tax (or neither); keep it and show it.
// Debit and credit: an empty cell is 0, both empty is a problem. Number cells are rounded to the
// paisa as Excel shows them; text amounts with a third non-zero decimal are refused.
Books read_books(const std::string& path, const BooksOptions& options = {});

// Reads a map of party names to TANs: CSV/TSV text, XLSX or XLS (first visible sheet), two
// columns. A first row in which no cell reads as a TAN or PAN is a header row and may name the
// columns by the usual party and tan names; otherwise the TAN column is the one whose cells most
// read as TANs or PANs, and the party column the other. Blank rows are passed over. Gives the
// entries in the file's order, TANs upper case. Throws BooksFileError as read_books does, and
// when a row has no party name or no TAN or PAN (naming the row), when no column holds TANs, or
// when the file has no entries. Does not look for duplicate parties: a caller that compares
// names decides what two entries for one name mean.
std::vector<MapEntry> read_books_map(const std::string& path);

// The readers of single text cells, as read_books applies them. Throw nothing.
// parse_amount: "1,23,456.78", "123456.78", "-500", "(500.00)" (negative), "500.00 Dr" and
// "500.00 Cr" (negative), a leading "₹", "Rs", "Rs." or "INR"; grouping commas in groups of two
// or three with the last of three; at most two decimals unless the rest are zeros. nullopt for an
// empty text, for two signs, for a decimal comma and for anything else.
std::optional<Paise> parse_amount(std::string_view text);
// parse_date: day first always: dd-mm-yyyy, dd/mm/yyyy, dd.mm.yyyy, d-Mon-yyyy ("1-Apr-2024",
// "1 April 2024", any case), yyyy-mm-dd, two-digit years as 20yy, a trailing time of day
// ignored. nullopt for a date that does not exist, mixed separators, years before 1900.
std::optional<Date> parse_date(std::string_view text);
// is_tan: exactly 4 ASCII letters (any case), 5 digits, 1 letter; is_pan: 5 letters, 4 digits,
// 1 letter. No trimming.
bool is_tan(std::string_view text);
bool is_pan(std::string_view text);

}  // namespace form26as
