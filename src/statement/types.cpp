/*
 * Keeps a record's entries in first-set order and finds them by key. Setting, finding and building
 * a record share one lookup, which scans small records and uses a hash index on large ones.
 */
#include "statement/types.h"

namespace form26as {

namespace {

// Returns entries.size() when the key is missing, so callers test the result against the size
// before using it.
std::size_t index_of(const Record& record, std::string_view key) {
  if (!record.position.empty()) {
    auto it = record.position.find(std::string(key));
    return it == record.position.end() ? record.entries.size() : it->second;
  }
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    if (record.entries[i].first == key) return i;
  }
  return record.entries.size();
}

void build_index(Record& record) {
  record.position.reserve(record.entries.size() * 2);
  for (std::size_t i = 0; i < record.entries.size(); ++i) {
    record.position.emplace(record.entries[i].first, i);
  }
}

}  // namespace

void record_set(Record& record, const std::string& key, Value value) {
  const std::size_t i = index_of(record, key);
  if (i < record.entries.size()) {
    record.entries[i].second = std::move(value);
    return;
  }
  record.entries.emplace_back(key, std::move(value));
  // Equality is enough because entries are added here one at a time: the 32nd builds the index,
  // later ones extend it. Entries appended directly to an indexed record would not be found.
  if (record.entries.size() == Record::INDEX_FROM) {
    build_index(record);
  } else if (!record.position.empty()) {
    record.position.emplace(key, record.entries.size() - 1);
  }
}

// The pointer goes into entries, so a later record_set that appends can invalidate it.
const Value* record_find(const Record& record, std::string_view key) {
  const std::size_t i = index_of(record, key);
  return i < record.entries.size() ? &record.entries[i].second : nullptr;
}

Record make_record(std::vector<std::pair<std::string, Value>> pairs) {
  Record record;
  for (auto& [key, value] : pairs) record_set(record, key, std::move(value));
  return record;
}

const Value* context_field(const PartyContext& party, std::size_t i) {
  switch (i) {
    case 0:
      return &party.name;
    case 1:
      return &party.tan_pan;
    case 2:
      return party.acknowledgement ? &*party.acknowledgement : nullptr;
  }
  return nullptr;
}

}  // namespace form26as
