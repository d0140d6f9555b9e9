// Turns the raw rows of one statement part, one by one, into party records and transaction
// records.
// Rows that fit no expected shape are skipped, never reported: the checks on the statement's own
// totals are what tell a lost row. Nothing here throws but std::bad_alloc.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statement/catalogue.h"
#include "statement/types.h"

namespace form26as {

// The six kinds of row.
enum class RowKind { blank, gross, party_header, txn_header, data, other };

// A raw row with its absent cells removed; the texts stay in order, empty texts included.
using CompressedRow = std::vector<std::string>;

// The parties and transactions of a nested part.
struct BlockPart {
  std::vector<Record> parties;
  std::vector<Record> transactions;
};

// Removes the absent cells of a row.
CompressedRow compress(const RawRow& row);

// The kind of a compressed row: blank without cells; gross when its first cell starts with
// "Gross Total"; party_header when its cells, joined by single spaces, hold one of words.name;
// txn_header when its first cell is "Sr. No."; data when its first cell is a whole number
// (is_int_like); other for anything else. The tests are made in that order.
RowKind classify(const CompressedRow& row, const ColumnWords& words = PORTAL_WORDS);

// Pairs header and row position by position, stopping at the shorter; a repeated header keeps
// its first position and takes the later value.
Record pair_row(const CompressedRow& header, const CompressedRow& row);

// A part's parser between two rows: the latest header of each kind, the current party's context,
// and whether the next data row is a party row. Start one with the fields below set, then feed
// it the part's rows in order through read_row (read_records in records.h does both).
struct PartParser {
  bool flat = false;  // a flat part: records only, under the latest transaction header
  // A flat part whose header is the row starting "Sr. No.", even when a column names someone.
  bool serial_header = false;
  // Whether a nested part's "Gross Total …" rows are handed on (Made::gross) instead of skipped.
  bool report_gross = false;
  const ColumnWords* words = &PORTAL_WORDS;  // the layout's: party headers and context columns
  std::optional<CompressedRow> party_cols;
  std::optional<CompressedRow> txn_cols;
  std::shared_ptr<const PartyContext> context;  // of the party last read
  bool expecting = false;
};

// What one row makes.
enum class Made { nothing, party, transaction, gross };

// Reads a part's next row; a party or transaction it makes is put in record (which is replaced
// whole, so a caller may reuse one record for every row). A nested part's transaction gets the
// context of the party last read (Record::party); one read before any party gets none. With
// report_gross set, a gross total row of a nested part gives Made::gross and a record of its
// amounts under the party header's last columns (the label spans the columns before them). Rows
// that fit no expected shape give Made::nothing. Throws nothing but std::bad_alloc.
//
//   PartParser parser{.flat = false};
//   Record record;
//   for (const RawRow& raw : rows)
//     if (read_row(parser, compress(raw), record) == Made::transaction) use(record);
Made read_row(PartParser& parser, CompressedRow&& row, Record& record);

}  // namespace form26as
