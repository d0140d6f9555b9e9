/*
 * Joins a source of raw rows to the part parser and interprets the party records that come out.
 * read_records opens a cursor and sets the parser from the catalogue, then next_record pulls rows
 * until one makes a record. The amount functions all choose their column by the layout's keywords,
 * so the totals, the column names and the party lines agree on which cell is meant.
 */
#include "statement/records.h"

#include <span>

#include "statement/cells.h"
#include "text/text.h"

namespace form26as {
namespace {

std::span<const std::string_view> keywords_of(PartyAmount which, const ColumnWords& words) {
  switch (which) {
    case PartyAmount::amount:
      return words.amount;
    case PartyAmount::tax:
      return words.tax;
    case PartyAmount::deposited:
      return words.deposited;
  }
  return {};
}

}  // namespace

PartSource memory_source(const PartRows& part_rows) {
  return [&part_rows](const std::string& part_id) -> RowCursor {
    auto it = part_rows.find(part_id);
    if (it == part_rows.end()) return [] { return static_cast<const RawRow*>(nullptr); };
    // Points at the stored rows without copying them, hence the lifetime rule on part_rows.
    const std::vector<RawRow>* rows = &it->second;
    return
        [rows, i = std::size_t{0}]() mutable { return i < rows->size() ? &(*rows)[i++] : nullptr; };
  };
}

RecordReader read_records(const PartSource& source, const Layout& layout, const PartSpec& part) {
  RecordReader reader{source(std::string(part.id)), {}, {}};
  reader.parser.flat = is_flat(part);
  // Has an effect only when the part is flat too; read_row ignores it for nested parts.
  reader.parser.serial_header = part.reading == Reading::listing;
  reader.parser.words = layout.words;
  return reader;
}

Made next_record(RecordReader& reader) {
  // compress copies the cells, so the record does not depend on the row once the cursor moves on.
  while (const RawRow* raw = reader.cursor()) {
    const Made made = read_row(reader.parser, compress(*raw), reader.record);
    if (made != Made::nothing) return made;
  }
  return Made::nothing;
}

bool is_upper_row(const Record& record, std::string_view nested_by) {
  if (nested_by.empty()) return false;
  const Value* v = record_find(record, nested_by);
  if (v == nullptr || is_absent(*v)) return false;
  const auto* text = std::get_if<std::string>(v);
  // A value that is not text counts as filled; text counts only when it is not empty.
  return text == nullptr || !text->empty();
}

Value party_amount(const Record& party, PartyAmount which, const ColumnWords& words) {
  Value v = pick(party, keywords_of(which, words));
  // Makes a missing column and an absent cell look the same to callers: both end up as empty text
  // going into to_number.
  if (is_absent(v)) v = std::string();
  return to_number(v);
}

std::optional<std::string> party_amount_column(const Record& party, PartyAmount which,
                                               const ColumnWords& words) {
  // The same choice as pick: the first column whose lower-cased header holds a keyword.
  for (const auto& [key, value] : party.entries) {
    const std::string lower = to_lower(key);
    // Columns form the outer loop, so the leftmost matching column wins, whatever the order of the
    // keywords.
    for (std::string_view keyword : keywords_of(which, words)) {
      if (lower.find(to_lower(keyword)) != std::string::npos) return key;
    }
  }
  return std::nullopt;
}

double party_sum(const Record& party, PartyAmount which, const ColumnWords& words) {
  const Value v = party_amount(party, which, words);
  const auto* real = std::get_if<double>(&v);
  // Anything but a double, such as the text "NIL", adds 0.
  return real ? *real : 0.0;
}

PartyLine party_line(const Record& party, const ColumnWords& words) {
  PartyLine line;
  line.name = pick(party, words.name);
  line.tan_pan = pick(party, words.tan_pan);
  line.acknowledgement = pick(party, words.acknowledgement);
  if (is_absent(line.acknowledgement)) line.acknowledgement = std::string();
  line.amount = party_amount(party, PartyAmount::amount, words);
  line.tax = party_amount(party, PartyAmount::tax, words);
  line.deposited = party_amount(party, PartyAmount::deposited, words);
  return line;
}

}  // namespace form26as
