/*
 * Sorts each row into a kind and pairs its cells with the latest matching header to make records.
 * read_row drives this with the state in PartParser: in a nested part a party header turns the
 * next data row into a party, and later data rows become transactions that share that party's
 * context. A flat part uses only one kind of header and yields transactions alone. Rows must
 * arrive in the part's order, because a data row gets its meaning from the headers before it.
 */
#include "statement/part_parser.h"

#include <optional>

#include "statement/cells.h"
#include "text/text.h"

namespace form26as {

CompressedRow compress(const RawRow& row) {
  CompressedRow out;
  out.reserve(row.size());
  for (const auto& cell : row) {
    if (cell) out.push_back(*cell);
  }
  return out;
}

namespace {

bool mentions_name_of(const CompressedRow& row, const ColumnWords& words) {
  // The cells joined with single spaces, so the phrase also matches across two neighbours.
  std::string joined;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) joined.push_back(' ');
    joined += row[i];
  }
  for (std::string_view phrase : words.name) {
    if (joined.find(phrase) != std::string::npos) return true;
  }
  return false;
}

std::shared_ptr<const PartyContext> context_of(const Record& party, const ColumnWords& words) {
  auto context = std::make_shared<PartyContext>();
  context->name = pick(party, words.name);
  context->tan_pan = pick(party, words.tan_pan);
  Value ack = pick(party, words.acknowledgement);
  // An absent or empty acknowledgement leaves the context's field at its default.
  if (const auto* text = std::get_if<std::string>(&ack); text && !text->empty()) {
    context->acknowledgement = std::move(ack);
  }
  // A party row is a data row, so its first cell is its serial number.
  if (!party.entries.empty()) {
    if (const auto* sr = std::get_if<std::string>(&party.entries.front().second))
      context->sr = std::string(trim(*sr));
  }
  return context;
}

}  // namespace

RowKind classify(const CompressedRow& row, const ColumnWords& words) {
  if (row.empty()) return RowKind::blank;
  if (row.front().starts_with("Gross Total")) return RowKind::gross;
  // Tested before "Sr. No." because a party header may start with that cell too and would
  // otherwise pass for a transaction header.
  if (mentions_name_of(row, words)) return RowKind::party_header;
  if (row.front() == "Sr. No.") return RowKind::txn_header;
  if (is_int_like(row.front())) return RowKind::data;
  return RowKind::other;
}

Record pair_row(const CompressedRow& header, const CompressedRow& row) {
  Record record;
  const std::size_t n = std::min(header.size(), row.size());
  record.entries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) record_set(record, header[i], row[i]);
  return record;
}

namespace {

// The amounts of a gross total row, right-aligned under the party header's columns.
Record gross_record(const CompressedRow& party_cols, const CompressedRow& row) {
  Record record;
  // Cannot wrap below zero: classify calls a row gross only when it has a first cell.
  const std::size_t amounts = row.size() - 1;  // after the label
  const std::size_t n = std::min(amounts, party_cols.size());
  for (std::size_t i = 0; i < n; ++i) {
    // With 7 party columns and a label plus 3 amounts, n is 3: columns 4, 5 and 6 take cells 1, 2
    // and 3.
    record_set(record, party_cols[party_cols.size() - n + i], row[row.size() - n + i]);
  }
  return record;
}

}  // namespace

Made read_row(PartParser& parser, CompressedRow&& row, Record& record) {
  const RowKind kind = classify(row, *parser.words);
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
      // Set together with party_cols, so the header is present whenever a party row is expected.
      parser.expecting = true;
      return Made::nothing;
    case RowKind::txn_header:
      parser.txn_cols = std::move(row);
      // A transaction header cancels the wait for a party row, so the data rows below it become
      // transactions.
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
    // Makes a new context instead of changing the old one, so transactions already handed out keep
    // their own party.
    parser.context = context_of(record, *parser.words);
    return Made::party;
  }
  // The transaction header stays in force across parties until another replaces it.
  if (!parser.txn_cols) return Made::nothing;
  record = pair_row(*parser.txn_cols, row);
  record.party = parser.context;
  return Made::transaction;
}

}  // namespace form26as
