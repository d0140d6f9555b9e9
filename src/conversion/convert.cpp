#include "conversion/convert.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "conversion/pdf_failures.h"
#include "statement/reader.h"
#include "workbook/build_workbook.h"
#include "workbook/save.h"

namespace form26as {
namespace {

// Refuses an output path that names the statement itself (after resolving links): saving
// there would destroy the statement.
void refuse_output_over_input(const std::string& inp, const std::string& out) {
  std::error_code ec;
  if (std::filesystem::equivalent(inp, out, ec) && !ec) {
    throw InvalidOutputPath("the output " + out + " is the statement " + inp +
                            " itself; choose another name for the workbook");
  }
}

int reading_threads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 2u));
}

}  // namespace

ConversionResult convert(const std::string& inp, const std::string& out,
                         const std::optional<std::string>& password, const Progress& progress) {
  refuse_output_over_input(inp, out);
  ensure_writable(out);
  // The part rows wait in temporary files beside the output while the pages are read, so memory
  // stays the same however long the statement is.
  RowStore store = open_row_store(out);
  Meta meta;
  try {
    meta = read_statement(inp, password, progress, reading_threads(),
                          [&](const std::string& numeral, std::vector<RawRow>&& rows) {
                            store_rows(store, numeral, rows);
                          });
  } catch (...) {
    rethrow_worded(std::current_exception());
  }
  WorkbookResult built = build_workbook(source_of(store), meta, out);
  ConversionResult result;
  result.meta = std::move(meta);
  result.rows = summarize(built.parts);
  result.credit = built.credit;
  return result;
}

}  // namespace form26as
