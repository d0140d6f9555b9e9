// The whole conversion fed mutated statement PDFs. Either it succeeds and the workbook on disk
// reads back as an .xlsx, or it fails with a typed error and leaves no workbook behind.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "conversion/convert.h"
#include "conversion/failures.h"
#include "fuzz_util.h"
#include "support/xlsx_reader.h"

using namespace form26as;
using form26as::fuzz::fail;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::ScratchFile input(".pdf");
  static const fuzz::ScratchFile output(".xlsx");
  input.write(data, size);
  std::remove(output.path().c_str());
  bool converted = false;
  try {
    const ConversionResult result = convert(input.path(), output.path());
    converted = true;
    if (result.rows.size() > 10) fail("summary with more rows than parts");
    if (!std::isfinite(result.credit)) fail("credit total is not a finite number");
  } catch (const std::runtime_error& e) {
    // Only the failures a conversion names for people; anything else is a fault.
    const std::string type = failure_type_name(e);
    static const std::set<std::string> EXPECTED = {
        "UnreadableFile",   "NotAPdf",       "DamagedPdf",   "NoPages",
        "PasswordRequired", "WrongPassword", "WorkbookError"};
    if (!EXPECTED.count(type)) fail(("unexpected failure " + type).c_str());
  }
  if (!converted) {
    if (std::filesystem::exists(output.path())) fail("a failed conversion left a workbook");
    return 0;
  }
  try {
    const xlsx::Workbook book = xlsx::read_xlsx(output.path());
    if (book.sheets.empty() || book.sheets.front().name != "Index")
      fail("workbook without its Index sheet first");
  } catch (const std::runtime_error&) {
    fail("the saved workbook does not read back");
  }
  return 0;
}
