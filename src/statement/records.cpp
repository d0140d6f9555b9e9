#include "statement/records.h"

#include <array>

#include "statement/cells.h"
#include "text/text.h"

namespace form26as {
namespace {

constexpr std::array<std::string_view, 2> AMOUNT_KEYWORDS = {"Total Amount", "Total Transaction"};
constexpr std::array<std::string_view, 1> TAX_KEYWORDS = {"Total Tax"};
constexpr std::array<std::string_view, 2> DEPOSITED_KEYWORDS = {"Total TDS", "Total TCS"};

std::span<const std::string_view> keywords_of(PartyAmount which) {
  switch (which) {
    case PartyAmount::amount: return AMOUNT_KEYWORDS;
    case PartyAmount::tax: return TAX_KEYWORDS;
    case PartyAmount::deposited: return DEPOSITED_KEYWORDS;
  }
  return {};
}

}  // namespace

PartSource memory_source(const PartRows& part_rows) {
  return [&part_rows](const std::string& part_id) -> RowCursor {
    auto it = part_rows.find(part_id);
    if (it == part_rows.end()) return [] { return static_cast<const RawRow*>(nullptr); };
    const std::vector<RawRow>* rows = &it->second;
    return [rows, i = std::size_t{0}]() mutable { return i < rows->size() ? &(*rows)[i++] : nullptr; };
  };
}

RecordReader read_records(const PartSource& source, const PartSpec& part) {
  RecordReader reader{source(std::string(part.id)), {}, {}};
  reader.parser.flat = is_flat(part);
  reader.parser.serial_header = part.reading == Reading::listing;
  return reader;
}

Made next_record(RecordReader& reader) {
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
  return text == nullptr || !text->empty();
}

Value party_amount(const Record& party, PartyAmount which) {
  Value v = pick(party, keywords_of(which));
  if (is_absent(v)) v = std::string();
  return to_number(v);
}

std::optional<std::string> party_amount_column(const Record& party, PartyAmount which) {
  // The same choice as pick: the first column whose lower-cased header holds a keyword.
  for (const auto& [key, value] : party.entries) {
    const std::string lower = to_lower(key);
    for (std::string_view keyword : keywords_of(which)) {
      if (lower.find(to_lower(keyword)) != std::string::npos) return key;
    }
  }
  return std::nullopt;
}

double party_sum(const Record& party, PartyAmount which) {
  const Value v = party_amount(party, which);
  const auto* real = std::get_if<double>(&v);
  return real ? *real : 0.0;
}

PartyLine party_line(const Record& party) {
  PartyLine line;
  line.name = pick(party, NAME_KEYWORDS);
  line.tan_pan = pick(party, TAN_PAN_KEYWORDS);
  line.acknowledgement = pick(party, ACK_KEYWORDS);
  if (is_absent(line.acknowledgement)) line.acknowledgement = std::string();
  line.amount = party_amount(party, PartyAmount::amount);
  line.tax = party_amount(party, PartyAmount::tax);
  line.deposited = party_amount(party, PartyAmount::deposited);
  return line;
}

}  // namespace form26as
