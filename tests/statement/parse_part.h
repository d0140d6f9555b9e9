// Whole parts parsed at once, for tests and fuzzing: the parser fed every row in order, as
// read_records does for the conversion.
#pragma once

#include <string_view>
#include <vector>

#include "statement/part_parser.h"

namespace form26as::testing {

// The parties and transactions of a nested part's rows.
inline BlockPart parse_block_part(const std::vector<RawRow>& rows) {
  PartParser parser;
  BlockPart result;
  Record record;
  for (const RawRow& raw : rows) {
    switch (read_row(parser, compress(raw), record)) {
      case Made::party:
        result.parties.push_back(std::move(record));
        break;
      case Made::transaction:
        result.transactions.push_back(std::move(record));
        break;
      case Made::nothing:
      case Made::gross:
        break;
    }
  }
  return result;
}

// The records of a flat part's rows: data rows under the latest transaction header.
inline std::vector<Record> parse_flat_part(const std::vector<RawRow>& rows) {
  PartParser parser;
  parser.flat = true;
  std::vector<Record> records;
  Record record;
  for (const RawRow& raw : rows) {
    if (read_row(parser, compress(raw), record) == Made::transaction)
      records.push_back(std::move(record));
  }
  return records;
}

// The name of a row kind, for messages.
inline std::string_view row_kind_name(RowKind kind) {
  switch (kind) {
    case RowKind::blank:
      return "blank";
    case RowKind::gross:
      return "gross";
    case RowKind::party_header:
      return "party_header";
    case RowKind::txn_header:
      return "txn_header";
    case RowKind::data:
      return "data";
    case RowKind::other:
      return "other";
  }
  return "other";
}

}  // namespace form26as::testing
