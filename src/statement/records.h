// Reading a part's records from its raw rows, one record at a time, whatever keeps the rows (a
// file, memory): the one place that drives the part parser over a whole part. Also what a party
// record says of its party (name, TAN or PAN, amounts), found by the layout's column words.
//
//   RecordReader reader = read_records(source, layout, part);
//   for (Made made = next_record(reader); made != Made::nothing; made = next_record(reader)) {
//     if (made == Made::party) add(party_line(reader.record, *layout.words));
//   }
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

// A source over part rows kept in memory. Reads them in place: part_rows must outlive the source
// and every cursor it opened, and must not change while a cursor is in use. Throws nothing.
PartSource memory_source(const PartRows& part_rows);

// A reading of one part's records, in the part's order.
struct RecordReader {
  RowCursor cursor;
  PartParser parser;
  Record record;  // the record last read; valid until the next call of next_record
};

// A reading at the first row of a part of layout (part must be one of layout.parts), read as the
// catalogue says: nested or flat, with the layout's column words. Opens the source's cursor, so
// it throws what the source throws when opening.
RecordReader read_records(const PartSource& source, const Layout& layout, const PartSpec& part);

// Reads on to the part's next record and leaves it in reader.record: Made::party or
// Made::transaction (Made::gross too when reader.parser.report_gross is set); Made::nothing once
// the rows are over, and again on every later call. Throws what the cursor throws; the reading
// cannot go on after that.
Made next_record(RecordReader& reader);

// Whether a record of a two-level flat part belongs to its upper level: its nested_by cell (see
// PartSpec) is filled. Always false for an empty nested_by.
bool is_upper_row(const Record& record, std::string_view nested_by);

// The three amounts of a party record that the workbook and the totals use.
enum class PartyAmount {
  amount,     // ColumnWords::amount: "Total Amount", "Total Transaction"
  tax,        // ColumnWords::tax: "Total Tax"
  deposited,  // ColumnWords::deposited: "Total TDS", "Total TCS"
};

// A party's amount: the value of the first column whose header holds one of the amount's words
// (absent or empty text as ""), made a number when it is a plain number (to_number), text
// otherwise. A party row that prints "NIL" gives the text "NIL". Throws nothing but bad_alloc.
Value party_amount(const Record& party, PartyAmount which, const ColumnWords& words);

// The header of the column party_amount reads, or nullopt when the record has none.
std::optional<std::string> party_amount_column(const Record& party, PartyAmount which,
                                               const ColumnWords& words);

// party_amount as a number to add up: 0 when the value is not a plain number, so text such as
// "NIL" adds nothing (the checks, not the sums, tell such a row).
double party_sum(const Record& party, PartyAmount which, const ColumnWords& words);

// What a party record says of the party, as one line of a list of parties.
struct PartyLine {
  Value name;             // ColumnWords::name; absent when the record has no such column
  Value tan_pan;          // ColumnWords::tan_pan; absent likewise
  Value acknowledgement;  // ColumnWords::acknowledgement; "" when the record has no such column
  Value amount, tax, deposited;  // party_amount
};

// The party line of a party record, by the layout's column words. Throws nothing but bad_alloc.
PartyLine party_line(const Record& party, const ColumnWords& words);

}  // namespace form26as
