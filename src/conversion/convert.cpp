#include "conversion/convert.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "conversion/pdf_failures.h"
#include "conversion/row_store.h"
#include "conversion/texts.h"
#include "reader/reader.h"
#include "workbook/build_workbook.h"

namespace form26as {
namespace {

// Refuses a statement that is not a regular file (after resolving links), from its status alone:
// a named pipe would block the first open until a writer comes, and is opened more than once
// (checked, then read by each reading thread); a device may never end. A path that cannot be
// looked at is left to the reader, which says whether it is missing or unreadable.
void refuse_irregular_statement(const std::string& inp) {
  struct stat status {};
  if (::stat(inp.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return;
  const std::string name = display_name(inp);
  const mode_t kind = status.st_mode & S_IFMT;
  if (kind == S_IFDIR) {
    throw UnreadableFile(name + " is a folder, not a file. Choose the statement PDF itself.");
  }
  const char* what = kind == S_IFIFO                      ? "a named pipe (FIFO)"
                     : kind == S_IFCHR || kind == S_IFBLK ? "a device"
                     : kind == S_IFSOCK                   ? "a socket"
                                                          : "a special file";
  throw UnreadableFile(name + " is " + what +
                       ", not a regular file, so it cannot be read as a statement. Save the "
                       "statement PDF as a file and choose that file.");
}

// Refuses an output path that names the statement itself (after resolving links): saving
// there would destroy the statement.
void refuse_output_over_input(const std::string& inp, const std::string& out) {
  std::error_code ec;
  if (std::filesystem::equivalent(inp, out, ec) && !ec) {
    throw InvalidOutputPath("the output " + out + " is the statement " + inp +
                            " itself; choose another name for the workbook");
  }
}

// Room a conversion takes beside its output at its peak, for each byte of statement: the rows'
// temporary files, the sheets streamed by the workbook library, one sheet again while it is packed
// and the zip itself, all at once: 116 MB measured for a 2,000-page statement of 17.7 MB (README).
constexpr double ROOM_PER_STATEMENT_BYTE = 7.0;

std::string megabytes(double bytes) {
  return std::to_string(static_cast<long long>(bytes / 1e6 + 0.999)) + " MB";
}

// Builds and saves the workbook; a full disk's message says how much room the statement needs.
BuiltWorkbook save_workbook(const Layout& layout, RowStore& store, const Meta& meta,
                            const SavePlan& plan, const Checks& checks, const StatusLegend& legend,
                            const std::string& inp, const std::optional<ReconRequest>& recon) {
  try {
    return build_workbook(layout, source_of(store), meta, plan, checks, legend, recon);
  } catch (const DiskFull& full) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(inp, ec);
    if (ec) throw;
    throw DiskFull(std::string(full.what()) + " (a statement of this size needs about " +
                   megabytes(static_cast<double>(size) * ROOM_PER_STATEMENT_BYTE) + " free there)");
  }
}

// The books and their map, read whole on a thread of their own while the statement's parts are
// tallied: that reading and the tally share nothing, and the tally leaves a core free. The pages
// before it keep both cores busy, and the matching waits for the books only once the tally is
// done. Books that cannot be used still fail the run before any workbook is saved.
struct ReadBooks {
  Books books;
  std::vector<MapEntry> map;
};

struct BooksReading {
  ReadBooks read;  // whole once done is ready and failure is null
  std::exception_ptr failure;
  std::promise<void> finished;
  std::shared_future<void> done = finished.get_future().share();
  std::thread thread;
};

ReadBooks read_books_of(const BooksRequest& request) {
  BooksOptions options;
  options.sheet = request.sheet;
  if (!request.columns.empty()) options.columns = parse_column_names(request.columns);
  ReadBooks read{read_books(request.file, options), {}};
  if (request.map) read.map = read_books_map(*request.map);
  return read;
}

void start_books(BooksReading& reading, const BooksRequest& request) {
  reading.thread = std::thread([&reading, &request] {
    try {
      reading.read = read_books_of(request);
    } catch (...) {
      reading.failure = std::current_exception();
    }
    reading.finished.set_value();
  });
}

// Waits for the books and throws their failure. Safe from any thread, any number of times.
void wait_for_books(const BooksReading& reading) {
  reading.done.wait();
  if (reading.failure) std::rethrow_exception(reading.failure);
}

// Every way out of convert() once the books are being read comes through here.
struct BooksJoin {
  BooksReading& reading;
  ~BooksJoin() {
    if (reading.thread.joinable()) reading.thread.join();
  }
};

int reading_threads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
}

}  // namespace

ConversionResult convert(const std::string& inp, const std::string& out,
                         const std::optional<std::string>& password, const Progress& progress,
                         const std::optional<BooksRequest>& books) {
  refuse_irregular_statement(inp);
  refuse_output_over_input(inp, out);
  // The one check of the output before the long work; the workbook's save follows this plan.
  const SavePlan plan = plan_save(out, inp);
  // The part rows wait in temporary files beside the output while the pages are read, so memory
  // stays the same however long the statement is.
  RowStore store;
  StatementHeader header;
  try {
    store = open_row_store(out);
    header = read_statement(inp, password, progress, reading_threads(),
                            [&](const std::string& part_id, std::vector<RawRow>&& rows) {
                              store_rows(store, part_id, rows);
                            });
  } catch (...) {
    // Books that cannot be used are the failure told, whatever is wrong with the statement.
    if (books) read_books_of(*books);
    rethrow_worded(std::current_exception());
  }
  BooksReading reading;
  BooksJoin join{reading};
  std::optional<ReconRequest> recon;
  if (books) {
    start_books(reading, *books);
    recon = ReconRequest{&reading.read.books, &reading.read.map, books->tolerance,
                         [&reading] { wait_for_books(reading); }};
  }
  BuiltWorkbook built = save_workbook(*header.layout, store, header.meta, plan,
                                      check_document(header.headings), header.legend, inp, recon);
  const Tally& tally = built.tally;
  ConversionResult result;
  result.layout = header.layout;
  result.meta = std::move(header.meta);
  result.rows = summarize(tally);
  result.credit = credit_total(tally);
  result.checks = std::move(built.checks);
  result.status = std::move(built.status);
  result.reconciliation = std::move(built.reconciliation);
  return result;
}

}  // namespace form26as
