/*
 * Turns the argument list into one Options value and works out where a statement's workbook goes.
 * parse_options reads the arguments once from left to right, and only then checks the rules that
 * tie options to each other, so those rules hold whatever order the options came in. Mistakes
 * leave as UsageError, which main prints before it ends with status 2. output_for comes after a
 * successful parse and relies on its checks: -o with a single input, and never together with
 * --out-dir.
 */
#include "cli/options.h"

#include <charconv>
#include <filesystem>

#include "conversion/convert.h"
#include "conversion/texts.h"

namespace form26as::cli {

// Built at start-up, before main, because wrap_words has to run for it; the initializer of a
// global in another source file must not read it. Apart from the wrapped paragraph, the line
// breaks are set by hand.
const std::string USAGE =
    "Usage: form26as STATEMENT.pdf [-o OUTPUT.xlsx]\n"
    "       form26as STATEMENT.pdf... [--out-dir DIR] [-j N]\n"
    "\n"
    "Converts Form 26AS statements (PDF) into Excel workbooks. Without -o each workbook is\n"
    "written beside its statement (or into DIR) as NAME_26AS.xlsx.\n"
    "\n"
    "Options:\n"
    "  -o, --output FILE      the workbook to write (one statement only)\n"
    "      --out-dir DIR      write every workbook into DIR\n"
    "  -j, --jobs N           convert N statements at once (default: the number of cores)\n"
    "      --summary FILE     also write the workbook FILE: a row per statement with its figures,\n"
    "                         how it ended and a link to its workbook, and the ones that need\n"
    "                         attention (failed, a failed check, credit not final, defaults)\n"
    "                         on a second sheet\n"
    "      --password-file F  read the statements' password from the first line of F\n"
    "      --password-stdin   read the password from the first line of standard input\n"
    "      --json             print the results as JSON on standard output\n"
    "  -q, --quiet            no progress line\n"
    "      --strict           count a statement whose figures fail a check against its own\n"
    "                         totals as failed (its workbook is still written)\n"
    "      --books FILE       reconcile the statement with the firm's books (CSV, TSV, XLSX\n"
    "                         or XLS: a TDS receivable ledger or register; one statement only)\n"
    "      --books-map FILE   party names and their TANs, for books without a TAN column\n"
    "      --books-columns SPEC  the books' header texts by role, when not the usual ones:\n"
    "                         \"tds=TDS Recd,date=Doc Date,party=Customer\" (roles: tan, party,\n"
    "                         date, section, tds, debit, credit, amount)\n"
    "      --books-sheet NAME the sheet of a books workbook to read (default: the first shown)\n"
    "      --tolerance RUPEES the difference still taken as equal (default: 1.00)\n"
    "  -h, --help             this text\n"
    "      --version          the program's version\n"
    "\n" +
    wrap_words("Statements may be protected by a password: " + std::string(PASSWORD_HINT) +
                   ". Without a password option the program asks for it on a terminal. "
                   "Passwords are never accepted as plain arguments.",
               88) +
    "\n"
    "Every statement is checked against its own printed totals and serial numbers; a failed\n"
    "check is listed on the Index sheet and on standard error.\n"
    "\n"
    "With --books the workbook gets the sheets Reconciliation (a row per deductor, its\n"
    "difference per quarter and status) and Reconciliation Lines (every line of either side\n"
    "with its result), and the report lists the deductors short and in excess.\n"
    "\n"
    "Exit status: 0 when every statement converted, 1 when any failed (or the summary could not\n"
    "be written), 2 for a usage error (a summary that is one of the statements or workbooks, or\n"
    "cannot be written at all, is one: nothing is converted then).\n";

namespace {

// Reads the whole text as a decimal number. 0 is refused although Options::jobs uses it for the
// number of cores: that default is reached only by leaving -j out.
int parse_jobs(const std::string& text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character it cannot use, hence the test of end: "8x" gives 8
  // with end at the x. "+4" and " 4" set ec because neither a plus sign nor a leading space is
  // accepted, "99999999999" sets it because it overflows int, and "-1" parses but falls below the
  // range.
  if (ec != std::errc() || end != text.data() + text.size() || n < 1 || n > 256) {
    throw UsageError("-j needs a whole number from 1 to 256, not '" + text + "'");
  }
  return n;
}

// Rewraps BadTolerance as UsageError, so that main's handler for usage errors catches it and the
// message names the option.
Paise parse_tolerance_option(const std::string& text) {
  try {
    return parse_tolerance(text);
  } catch (const BadTolerance& e) {
    throw UsageError(std::string("--tolerance: ") + e.what());
  }
}

// The books options given without --books, or --books with several statements, are mistakes;
// a naming of columns that cannot be read is one too, found before any statement is read.
void check_books_options(Options& options, const std::optional<std::string>& books,
                         const std::vector<std::string>& books_only) {
  // Whether --books came is known from this separate optional, since options.books is already
  // filled by now. Resetting it here makes a filled options.books mean that --books was given.
  if (!books) {
    if (!books_only.empty()) throw UsageError(books_only.front() + " goes only with --books FILE");
    options.books.reset();
    return;
  }
  // "--books=" gets this far as a present but empty name.
  if (books->empty()) throw UsageError("--books needs a file name");
  if (options.inputs.size() > 1) {
    throw UsageError("--books reconciles one statement; give exactly one statement with it");
  }
  // Needs options.books to hold a value, which parse_options sees to before its loop.
  options.books->file = *books;
  if (!options.books->columns.empty()) {
    try {
      // Called only for the exception it may throw; the result is dropped and the options keep the
      // text as it was typed.
      parse_column_names(options.books->columns);
    } catch (const BadColumnNames& e) {
      throw UsageError(std::string("--books-columns: ") + e.what());
    }
  }
}

}  // namespace

// Runs in two stages: the loop records each option, the last one winning when a single-valued
// option is repeated, and the checks after it compare what was recorded. The books options write
// into options.books even when --books has not come yet, and check_books_options settles
// afterwards whether they were allowed.
Options parse_options(const std::vector<std::string>& args) {
  Options options;
  options.books.emplace();  // filled as the books options come; dropped without --books
  std::optional<std::string> books;
  std::vector<std::string> books_only;  // the books options given, by name
  bool only_paths = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Moves i onto the value so that the loop does not read it again as an argument. The next
    // argument is taken whatever it looks like: in "-o --json" the output is named "--json". arg
    // stays bound to the option itself, not to the value.
    auto value = [&](const std::string& name) -> std::string {
      if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
      return args[++i];
    };
    // Matches the form NAME=VALUE: "--output=a.xlsx" is cut after 9 characters and leaves
    // "a.xlsx". The "=" belongs to the match, so "--books-map=F" is not mistaken for --books. An
    // empty value still counts as a match, and out is left alone when there is none.
    auto inline_value = [&](const std::string& name, std::string& out) {
      if (arg.rfind(name + "=", 0) == 0) {
        out = arg.substr(name.size() + 1);
        return true;
      }
      return false;
    };
    std::string v;
    // Comes before the test of only_paths, so an empty path is refused after "--" as well.
    if (arg.empty()) {
      throw UsageError("an empty statement path was given");
    } else if (only_paths || arg == "-" || arg[0] != '-') {
      // A lone "-" counts as a path, as does everything after "--", so a statement named "-a.pdf"
      // can be given as "-- -a.pdf".
      options.inputs.push_back(arg);
    } else if (arg == "--") {
      // The first "--" is dropped; a second one is already taken as a path by the branch above.
      only_paths = true;
    } else if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "-o" || arg == "--output") {
      options.output = value(arg);
    } else if (inline_value("--output", v)) {
      options.output = v;
    } else if (arg == "--out-dir") {
      options.out_dir = value(arg);
    } else if (inline_value("--out-dir", v)) {
      options.out_dir = v;
    } else if (arg == "--summary") {
      options.summary = value(arg);
    } else if (inline_value("--summary", v)) {
      options.summary = v;
    } else if (arg == "-j" || arg == "--jobs") {
      options.jobs = parse_jobs(value(arg));
    } else if (arg.rfind("-j", 0) == 0 && arg.size() > 2 && arg[2] != '-') {
      // The joined form: "-j8" passes on "8". The test of arg[2] sends "-j-4" on to the later
      // branches, while "-jx" comes here and gets the message of parse_jobs.
      options.jobs = parse_jobs(arg.substr(2));
    } else if (inline_value("--jobs", v)) {
      options.jobs = parse_jobs(v);
    } else if (arg == "--password-file") {
      // The two accepted password options must be matched before the refusal further down, whose
      // prefix test "--password" would catch them too.
      options.password_file = value(arg);
    } else if (inline_value("--password-file", v)) {
      options.password_file = v;
    } else if (arg == "--books") {
      books = value(arg);
    } else if (inline_value("--books", v)) {
      books = v;
    } else if (arg == "--books-map" || inline_value("--books-map", v)) {
      // When arg is the bare name, inline_value is not called and v stays empty, so the value has
      // to come from the next argument; otherwise v already holds it.
      options.books->map = arg == "--books-map" ? value(arg) : v;
      books_only.push_back("--books-map");
    } else if (arg == "--books-columns" || inline_value("--books-columns", v)) {
      options.books->columns = arg == "--books-columns" ? value(arg) : v;
      books_only.push_back("--books-columns");
    } else if (arg == "--books-sheet" || inline_value("--books-sheet", v)) {
      options.books->sheet = arg == "--books-sheet" ? value(arg) : v;
      books_only.push_back("--books-sheet");
    } else if (arg == "--tolerance" || inline_value("--tolerance", v)) {
      // Converted at once, so an unreadable tolerance is reported even when --books is absent or
      // --help is given.
      options.books->tolerance = parse_tolerance_option(arg == "--tolerance" ? value(arg) : v);
      books_only.push_back("--tolerance");
    } else if (arg == "--password-stdin") {
      options.password_stdin = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "-p" || arg.rfind("--password", 0) == 0) {
      // Never echo what followed: it may be the password itself.
      throw UsageError(
          "passwords are not accepted as arguments (they would show in the process list and "
          "the shell history); use --password-file FILE or --password-stdin");
    } else {
      throw UsageError("unknown option '" + arg + "'");
    }
  }
  // Returns before the checks below, so that --help and --version work without a statement.
  // Mistakes found inside the loop, such as an unknown option, still win over them.
  if (options.help || options.version) {
    options.books.reset();
    return options;
  }
  if (options.inputs.empty()) throw UsageError("no statement given");
  check_books_options(options, books, books_only);
  // output_for gives the -o path for whatever input it is asked about, so with several statements
  // every workbook would go to the same file.
  if (options.output && options.inputs.size() > 1) {
    throw UsageError("-o names one workbook; with several statements use --out-dir");
  }
  // Given both, output_for would follow -o and silently ignore the directory.
  if (options.output && options.out_dir) throw UsageError("use either -o or --out-dir, not both");
  if (options.summary && options.summary->empty()) throw UsageError("--summary needs a file name");
  if (options.password_file && options.password_stdin) {
    throw UsageError("use either --password-file or --password-stdin, not both");
  }
  return options;
}

// Tries -o first, then --out-dir, then the default path of default_out. It only computes a path
// and creates nothing.
std::string output_for(const Options& options, const std::string& input) {
  if (options.output) return *options.output;
  std::string out = default_out(input);
  if (options.out_dir) {
    // Only the file name is joined to the directory: joining a whole absolute path would replace
    // the directory, and a relative one would bring its own folders along.
    return (std::filesystem::path(*options.out_dir) / std::filesystem::path(out).filename())
        .string();
  }
  return out;
}

}  // namespace form26as::cli
