// Shared value types of a statement: table cells, raw rows, record values and records.
// Plain data; nothing here throws but std::bad_alloc.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace form26as {

// One table cell: UTF-8 text, or absent (std::nullopt). Empty text and absent are different.
using Cell = std::optional<std::string>;

// One table row as the PDF layer delivered it, absent cells left in place.
using RawRow = std::vector<Cell>;

// A value downstream of the reader: absent, text, real number (an amount) or whole number (a
// count). The four kinds never mix: only real numbers are formatted, right-aligned and totalled.
using Absent = std::monostate;
using Value = std::variant<Absent, std::string, double, std::int64_t>;

// An ordered map from header text to value. Entries keep the order in which their keys were
// first set; setting an existing key replaces the value in place.
// Records are small (a dozen columns), so keys are found by a linear search; only a record with
// many entries gets a hash index, so hostile rows of thousands of cells stay linear.
struct PartyContext;
struct Record {
  std::vector<std::pair<std::string, Value>> entries;
  // A nested part's transaction: the party it is listed under (shared by all of them); nullptr
  // for a party record, a flat part's record, and a transaction read before any party.
  std::shared_ptr<const PartyContext> party;
  std::unordered_map<std::string, std::size_t> position;  // built from INDEX_FROM entries on
  static constexpr std::size_t INDEX_FROM = 32;
};

// What a nested part's transaction carries from the party it is listed under.
struct PartyContext {
  Value name;                            // the party's name; absent without such a column
  Value tan_pan;                         // its TAN or PAN; absent likewise
  std::optional<Value> acknowledgement;  // only when its row prints one that is not empty
  // Its serial number as printed: the first cell of its row, trimmed. Not shown on any sheet
  // (PARTY_CONTEXT_HEADERS); it names the party where a transaction is quoted by its place.
  std::string sr = {};
};

// The headers under which a part's sheet shows a transaction's party context, in the order of
// PartyContext's fields.
inline constexpr std::array<std::string_view, 3> PARTY_CONTEXT_HEADERS = {"Party Name", "TAN / PAN",
                                                                          "Acknowledgement"};

// The context field under PARTY_CONTEXT_HEADERS[i] (i < 3), or nullptr when the party has none.
const Value* context_field(const PartyContext& party, std::size_t i);

// Sets key to value: appends a new entry, or replaces the value of an existing one in place.
void record_set(Record& record, const std::string& key, Value value);

// The value under key, or nullptr when the record has no such key.
const Value* record_find(const Record& record, std::string_view key);

// Builds a record from (key, value) pairs in order, with the same replacement rule.
Record make_record(std::vector<std::pair<std::string, Value>> pairs);

// Value kind tests and accessors.
inline bool is_absent(const Value& v) {
  return std::holds_alternative<Absent>(v);
}
inline bool is_text(const Value& v) {
  return std::holds_alternative<std::string>(v);
}
inline bool is_real(const Value& v) {
  return std::holds_alternative<double>(v);
}
inline bool is_whole(const Value& v) {
  return std::holds_alternative<std::int64_t>(v);
}

// Part id -> the cleaned table rows gathered under that part, in gathering order.
using PartRows = std::map<std::string, std::vector<RawRow>>;

// A booking status as the statement's own legend explains it ("U", "Unmatched").
struct PrintedStatus {
  std::string letter;
  std::string meaning;
};

// The statement's legend of booking statuses, in its order; empty when it prints none.
using StatusLegend = std::vector<PrintedStatus>;

// The assessee's header details: up to six keys ("Data updated till", "PAN", "Financial Year",
// "Assessment Year", "Name of Assessee", "Address"), each a cell.
using Meta = std::map<std::string, Cell>;

}  // namespace form26as
