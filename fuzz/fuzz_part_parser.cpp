// compress, classify, pair_row, parse_block_part and parse_flat_part fed arbitrary rows.
// Input: rows separated by '\n', cells by '\t'; a cell that is exactly "\x01" is absent.
// The rows go in as given and once more cleaned, as the reader delivers them.
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/statement/parse_part.h"
#include "fuzz_util.h"
#include "statement/cells.h"
#include "statement/part_parser.h"

using namespace form26as;
using namespace form26as::testing;
using form26as::fuzz::fail;

namespace {

// Splits the text in one pass and gives at least one row, each with at least one cell. "a\tb\n"
// becomes {a, b} and then a row holding one empty text, since the end of input closes a cell too.
std::vector<RawRow> decode_rows(std::string_view text) {
  std::vector<RawRow> rows(1);
  std::string cell;
  auto end_cell = [&] {
    // An empty cell stays a present, empty text; only the lone marker byte makes an absent one, so
    // both cases reach the parser.
    rows.back().push_back(cell == "\x01" ? Cell{} : Cell{cell});
    cell.clear();
  };
  for (char ch : text) {
    if (ch == '\t') {
      end_cell();
    } else if (ch == '\n') {
      end_cell();
      rows.emplace_back();
    } else {
      cell.push_back(ch);
    }
  }
  // The last cell has no separator after it, so it is closed here; without this its text would be
  // lost.
  end_cell();
  return rows;
}

void check(const std::vector<RawRow>& rows) {
  std::size_t data_rows = 0;
  for (const RawRow& raw : rows) {
    const CompressedRow row = compress(raw);
    std::size_t present = 0;
    // Counts empty texts as present: {"", absent, "x"} must compress to two cells.
    for (const Cell& c : raw) present += c ? 1 : 0;
    if (row.size() != present) fail("compress kept an absent cell or lost a text");
    const RowKind kind = classify(row);
    if (row_kind_name(kind).empty()) fail("row kind without a name");
    if ((kind == RowKind::blank) != row.empty()) fail("blank is not the empty row");
    if (kind == RowKind::data) ++data_rows;
    // The row serves as both header and values, so sizes always match; repeated texts may share an
    // entry, hence an upper bound.
    const Record paired = pair_row(row, row);
    if (paired.entries.size() > row.size()) fail("pair_row made more entries than cells");
    for (const auto& [key, value] : paired.entries)
      if (record_find(paired, key) == nullptr) fail("record_find misses a key the record holds");
  }
  const BlockPart block = parse_block_part(rows);
  // Parties and transactions share one budget: three data rows allow at most three records in
  // total.
  if (block.parties.size() + block.transactions.size() > data_rows)
    fail("block part made more records than data rows");
  const std::vector<Record> flat = parse_flat_part(rows);
  if (flat.size() > data_rows) fail("flat part made more records than data rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<RawRow> rows =
      decode_rows(std::string_view(reinterpret_cast<const char*>(data), size));
  check(rows);
  std::vector<RawRow> cleaned = rows;
  for (RawRow& row : cleaned)
    for (Cell& cell : row) cell = clean(cell);
  check(cleaned);
  return 0;
}
