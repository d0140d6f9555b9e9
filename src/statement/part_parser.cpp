#include "statement/part_parser.h"

#include <functional>
#include <optional>

#include "statement/cells.h"

namespace form26as {

std::string_view row_kind_name(RowKind kind) {
  switch (kind) {
    case RowKind::blank: return "blank";
    case RowKind::gross: return "gross";
    case RowKind::party_header: return "party_header";
    case RowKind::txn_header: return "txn_header";
    case RowKind::data: return "data";
    case RowKind::other: return "other";
  }
  return "other";
}

CompressedRow compress(const RawRow& row) {
  CompressedRow out;
  out.reserve(row.size());
  for (const auto& cell : row) {
    if (cell) out.push_back(*cell);
  }
  return out;
}

namespace {

bool mentions_name_of(const CompressedRow& row) {
  // The cells joined with single spaces, so the phrase also matches across two neighbours.
  std::string joined;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) joined.push_back(' ');
    joined += row[i];
  }
  return joined.find("Name of") != std::string::npos || joined.find("Name Of") != std::string::npos;
}

std::vector<std::pair<std::string, Value>> context_entries(const Record& party) {
  std::vector<std::pair<std::string, Value>> entries;
  entries.emplace_back(PARTY_NAME_KEY, pick(party, NAME_KEYWORDS));
  entries.emplace_back(TAN_PAN_KEY, pick(party, TAN_PAN_KEYWORDS));
  Value ack = pick(party, ACK_KEYWORDS);
  if (const auto* text = std::get_if<std::string>(&ack); text && !text->empty()) {
    entries.emplace_back(ACKNOWLEDGEMENT_KEY, std::move(ack));
  }
  return entries;
}

}  // namespace

RowKind classify(const CompressedRow& row) {
  if (row.empty()) return RowKind::blank;
  if (row.front().starts_with("Gross Total")) return RowKind::gross;
  if (mentions_name_of(row)) return RowKind::party_header;
  if (row.front() == "Sr. No.") return RowKind::txn_header;
  if (is_int_like(row.front())) return RowKind::data;
  return RowKind::other;
}

Record pair_row(const CompressedRow& header, const CompressedRow& row) {
  Record record;
  const std::size_t n = std::min(header.size(), row.size());
  record.entries.reserve(n + 3);  // room for a transaction's context entries
  for (std::size_t i = 0; i < n; ++i) record_set(record, header[i], row[i]);
  return record;
}

namespace {

// The amounts of a gross total row, right-aligned under the party header's columns.
Record gross_record(const CompressedRow& party_cols, const CompressedRow& row) {
  Record record;
  const std::size_t amounts = row.size() - 1;  // after the label
  const std::size_t n = std::min(amounts, party_cols.size());
  for (std::size_t i = 0; i < n; ++i) {
    record_set(record, party_cols[party_cols.size() - n + i], row[row.size() - n + i]);
  }
  return record;
}

}  // namespace

Made read_row(PartParser& parser, CompressedRow&& row, Record& record) {
  const RowKind kind = classify(row);
  if (parser.flat) {
    // A flat table's header starts with "Sr. No." even when a column is a "Name of …".
    if (kind == RowKind::txn_header ||
        (parser.serial_header && kind == RowKind::party_header && row.front() == "Sr. No.")) {
      parser.txn_cols = std::move(row);
    } else if (kind == RowKind::data && parser.txn_cols) {
      record = pair_row(*parser.txn_cols, row);
      return Made::transaction;
    }
    return Made::nothing;
  }
  switch (kind) {
    case RowKind::party_header:
      parser.party_cols = std::move(row);
      parser.expecting = true;
      return Made::nothing;
    case RowKind::txn_header:
      parser.txn_cols = std::move(row);
      parser.expecting = false;
      return Made::nothing;
    case RowKind::gross:
      if (!parser.report_gross || !parser.party_cols) return Made::nothing;
      record = gross_record(*parser.party_cols, row);
      return Made::gross;
    case RowKind::blank:
    case RowKind::other:
      return Made::nothing;
    case RowKind::data:
      break;
  }
  if (parser.expecting) {
    parser.expecting = false;
    record = pair_row(*parser.party_cols, row);
    parser.context = context_entries(record);
    return Made::party;
  }
  if (!parser.txn_cols) return Made::nothing;
  record = pair_row(*parser.txn_cols, row);
  if (parser.context) {
    for (const auto& [key, value] : *parser.context) record_set(record, key, value);
  }
  return Made::transaction;
}

namespace {

// Runs a parser over rows 0..count-1, each given compressed by row_at.
BlockPart parse_rows(bool flat, std::size_t count, const std::function<CompressedRow(std::size_t)>& row_at) {
  PartParser parser;
  parser.flat = flat;
  BlockPart result;
  Record record;
  for (std::size_t i = 0; i < count; ++i) {
    switch (read_row(parser, row_at(i), record)) {
      case Made::party: result.parties.push_back(std::move(record)); break;
      case Made::transaction: result.transactions.push_back(std::move(record)); break;
      case Made::nothing:
      case Made::gross: break;
    }
  }
  return result;
}

}  // namespace

BlockPart parse_block_part(const std::vector<RawRow>& rows) {
  return parse_rows(false, rows.size(), [&](std::size_t i) { return compress(rows[i]); });
}

std::vector<Record> parse_flat_part(const std::vector<RawRow>& rows) {
  return parse_rows(true, rows.size(), [&](std::size_t i) { return compress(rows[i]); }).transactions;
}

}  // namespace form26as
