// The command line's options: which statements to convert, where to, and how.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/books_request.h"

namespace form26as::cli {

// A mistake in the command line (exit status 2).
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::vector<std::string> inputs;
  std::optional<std::string> output;         // -o, only with one input
  std::optional<std::string> out_dir;        // --out-dir
  std::optional<std::string> summary;        // --summary: the batch's summary workbook
  int jobs = 0;                              // -j; 0 means the number of cores
  std::optional<std::string> password_file;  // --password-file
  bool password_stdin = false;               // --password-stdin
  bool json = false;                         // --json
  bool quiet = false;                        // -q
  bool strict = false;                       // --strict: a failed check fails the statement
  // Reconciling with the books: --books FILE, and only with it --books-map FILE,
  // --books-columns SPEC, --books-sheet NAME and --tolerance RUPEES (in exact paise here).
  std::optional<BooksRequest> books;
  bool help = false;     // -h, --help
  bool version = false;  // --version
};

// The usage text printed by --help.
extern const std::string USAGE;

// Parses argv (without the program name); throws UsageError, also for a --books-columns or
// --tolerance that cannot be read, a books option without --books, and --books with several
// statements.
Options parse_options(const std::vector<std::string>& args);

// The output path for one input under the options (-o, --out-dir, or beside the input).
std::string output_for(const Options& options, const std::string& input);

}  // namespace form26as::cli
