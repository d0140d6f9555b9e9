// Reading a part's records from its raw rows, one record at a time, whatever keeps the rows (a
// file, memory): the one place that drives the part parser over a whole part.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "statement/catalogue.h"
#include "statement/part_parser.h"
#include "statement/types.h"

namespace form26as {

// Gives a part's raw rows from its first, one per call: the next row (valid until the next
// call), or nullptr after the last. May throw whatever its keeper throws (an unreadable file).
using RowCursor = std::function<const RawRow*()>;

// Opens a cursor at the first raw row of the part with the given id; a part without rows gives
// nullptr at once. A source may be asked for the same part several times (each reading starts
// again at its first row), but only one cursor of a part may be in use at a time.
using PartSource = std::function<RowCursor(const std::string& part_id)>;

// A source over part rows kept in memory (read in place: part_rows must outlive the source).
PartSource memory_source(const PartRows& part_rows);

// A reading of one part's records, in the part's order.
struct RecordReader {
  RowCursor cursor;
  PartParser parser;
  Record record;  // the record last read; valid until the next call of next_record
};

// A reading at the first row of a part, read as the catalogue says (nested or flat).
RecordReader read_records(const PartSource& source, const PartSpec& part);

// Reads on to the part's next record and leaves it in reader.record: Made::party or
// Made::transaction; Made::nothing once the rows are over. Throws what the cursor throws.
Made next_record(RecordReader& reader);

// Whether a record of a two-level flat part belongs to its upper level: its nested_by cell (see
// PartSpec) is filled.
bool is_upper_row(const Record& record, std::string_view nested_by);

// The three amounts of a party record that the workbook and the totals use.
enum class PartyAmount {
  amount,     // "Total Amount", "Total Transaction"
  tax,        // "Total Tax"
  deposited,  // "Total TDS", "Total TCS"
};

// A party's amount: the value of the first column whose header holds one of the amount's keywords
// (absent or empty text as ""), made a number when it is a plain number, text otherwise.
Value party_amount(const Record& party, PartyAmount which);

// The header of the column a party's amount is read from, or nullopt when the record has none.
std::optional<std::string> party_amount_column(const Record& party, PartyAmount which);

// The same as a number to add up: 0 when the value is not a plain number.
double party_sum(const Record& party, PartyAmount which);

// What a party record says of the party, as one line of a list of parties.
struct PartyLine {
  Value name;             // NAME_KEYWORDS; absent when the record has no such column
  Value tan_pan;          // TAN_PAN_KEYWORDS; absent likewise
  Value acknowledgement;  // ACK_KEYWORDS; "" when the record has no such column
  Value amount, tax, deposited;  // party_amount
};

// The party line of a party record.
PartyLine party_line(const Record& party);

}  // namespace form26as
