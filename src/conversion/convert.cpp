#include "conversion/convert.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "conversion/pdf_failures.h"
#include "conversion/row_store.h"
#include "statement/reader.h"
#include "workbook/build_workbook.h"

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
  StatementHeader header;
  try {
    header = read_statement(inp, password, progress, reading_threads(),
                            [&](const std::string& part_id, std::vector<RawRow>&& rows) {
                              store_rows(store, part_id, rows);
                            });
  } catch (...) {
    rethrow_worded(std::current_exception());
  }
  BuiltWorkbook built = build_workbook(*header.layout, source_of(store), header.meta, out,
                                       check_document(header.headings), header.legend);
  const Tally& tally = built.tally;
  ConversionResult result;
  result.layout = header.layout;
  result.meta = std::move(header.meta);
  result.rows = summarize(tally);
  result.credit = credit_total(tally);
  result.checks = std::move(built.checks);
  result.status = std::move(built.status);
  return result;
}

}  // namespace form26as
