// Turns the raw rows of one statement part into party records and transaction records.
// Rows that fit no expected shape are skipped, never reported: the checks on the statement's own
// totals are what tell a lost row. Nothing here throws but std::bad_alloc.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "statement/types.h"

namespace form26as {

// The six kinds of row.
enum class RowKind { blank, gross, party_header, txn_header, data, other };

// The name of a row kind, as written in this header ("blank", "party_header", ...).
std::string_view row_kind_name(RowKind kind);

// A raw row with its absent cells removed; the texts stay in order, empty texts included.
using CompressedRow = std::vector<std::string>;

// Context entries that a block part's transaction records carry from their party.
inline constexpr std::string_view PARTY_NAME_KEY = "_Party Name";
inline constexpr std::string_view TAN_PAN_KEY = "_TAN / PAN";
inline constexpr std::string_view ACKNOWLEDGEMENT_KEY = "_Acknowledgement";

// Keyword sets that find a party's columns.
inline constexpr std::array<std::string_view, 2> NAME_KEYWORDS = {"Name of", "Name Of"};
inline constexpr std::array<std::string_view, 2> TAN_PAN_KEYWORDS = {"TAN", "PAN"};
inline constexpr std::array<std::string_view, 1> ACK_KEYWORDS = {"Acknowledgement"};

// The parties and transactions of a block part.
struct BlockPart {
  std::vector<Record> parties;
  std::vector<Record> transactions;
};

// Removes the absent cells of a row.
CompressedRow compress(const RawRow& row);

// The kind of a compressed row.
RowKind classify(const CompressedRow& row);

// Pairs header and row position by position, stopping at the shorter; a repeated header keeps
// its first position and takes the later value.
Record pair_row(const CompressedRow& header, const CompressedRow& row);

// A part's parser between two rows: the latest header of each kind, the current party's context
// entries, and whether the next data row is a party row.
struct PartParser {
  bool flat = false;  // a flat part: records only, under the latest transaction header
  // A flat part whose header is the row starting "Sr. No.", even when a column names someone.
  bool serial_header = false;
  std::optional<CompressedRow> party_cols;
  std::optional<CompressedRow> txn_cols;
  std::optional<std::vector<std::pair<std::string, Value>>> context;
  bool expecting = false;
  // Whether a nested part's "Gross Total …" rows are handed on (Made::gross) instead of skipped.
  bool report_gross = false;
};

// What one row makes.
enum class Made { nothing, party, transaction, gross };

// Reads a part's next row; a party or transaction it makes is put in record. Feeding a part's
// rows one by one gives the same records as parse_block_part or parse_flat_part on all of them.
// With report_gross set, a gross total row of a nested part gives Made::gross and a record of its
// amounts under the party header's last columns (the label spans the columns before them).
Made read_row(PartParser& parser, CompressedRow&& row, Record& record);

// Parses a block part (I to IX): party rows under party headers, transactions under theirs.
BlockPart parse_block_part(const std::vector<RawRow>& rows);

// Parses the flat part (X): data rows under the latest transaction header.
std::vector<Record> parse_flat_part(const std::vector<RawRow>& rows);

}  // namespace form26as
