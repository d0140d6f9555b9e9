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

CompressedRow compress(RawRow&& row) {
  CompressedRow out;
  out.reserve(row.size());
  for (auto& cell : row) {
    if (cell) out.push_back(std::move(*cell));
  }
  RawRow().swap(row);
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

// The block parser over rows 0..count-1, each given compressed by row_at.
BlockPart parse_block(std::size_t count, const std::function<CompressedRow(std::size_t)>& row_at) {
  BlockPart result;
  std::optional<CompressedRow> party_cols;
  std::optional<CompressedRow> txn_cols;
  // The context entries of the current party; a party record never changes once read, so they
  // are worked out once per party rather than once per transaction.
  std::optional<std::vector<std::pair<std::string, Value>>> context;
  bool expecting = false;

  for (std::size_t i = 0; i < count; ++i) {
    CompressedRow row = row_at(i);
    switch (classify(row)) {
      case RowKind::party_header:
        party_cols = std::move(row);
        expecting = true;
        break;
      case RowKind::txn_header:
        txn_cols = std::move(row);
        expecting = false;
        break;
      case RowKind::gross:
      case RowKind::blank:
      case RowKind::other:
        break;
      case RowKind::data:
        if (expecting) {
          result.parties.push_back(pair_row(*party_cols, row));
          context = context_entries(result.parties.back());
        } else if (txn_cols) {
          Record txn = pair_row(*txn_cols, row);
          if (context) {
            for (const auto& [key, value] : *context) record_set(txn, key, value);
          }
          result.transactions.push_back(std::move(txn));
        }
        expecting = false;
        break;
    }
  }
  return result;
}

// The flat parser over rows 0..count-1, each given compressed by row_at.
std::vector<Record> parse_flat(std::size_t count, const std::function<CompressedRow(std::size_t)>& row_at) {
  std::vector<Record> result;
  std::optional<CompressedRow> cols;
  for (std::size_t i = 0; i < count; ++i) {
    CompressedRow row = row_at(i);
    RowKind kind = classify(row);
    if (kind == RowKind::txn_header) {
      cols = std::move(row);
    } else if (kind == RowKind::data && cols) {
      result.push_back(pair_row(*cols, row));
    }
  }
  return result;
}

}  // namespace

BlockPart parse_block_part(const std::vector<RawRow>& rows) {
  return parse_block(rows.size(), [&](std::size_t i) { return compress(rows[i]); });
}

BlockPart parse_block_part(std::vector<RawRow>&& rows) {
  BlockPart result = parse_block(rows.size(), [&](std::size_t i) { return compress(std::move(rows[i])); });
  std::vector<RawRow>().swap(rows);
  return result;
}

std::vector<Record> parse_flat_part(const std::vector<RawRow>& rows) {
  return parse_flat(rows.size(), [&](std::size_t i) { return compress(rows[i]); });
}

std::vector<Record> parse_flat_part(std::vector<RawRow>&& rows) {
  std::vector<Record> result = parse_flat(rows.size(), [&](std::size_t i) { return compress(std::move(rows[i])); });
  std::vector<RawRow>().swap(rows);
  return result;
}

}  // namespace form26as
