#include "statement/types.h"

namespace form26as {

void record_set(Record& record, const std::string& key, Value value) {
  auto [it, inserted] = record.position.try_emplace(key, record.entries.size());
  if (inserted) {
    record.entries.emplace_back(key, std::move(value));
  } else {
    record.entries[it->second].second = std::move(value);
  }
}

const Value* record_find(const Record& record, std::string_view key) {
  auto it = record.position.find(std::string(key));
  return it == record.position.end() ? nullptr : &record.entries[it->second].second;
}

Record make_record(std::vector<std::pair<std::string, Value>> pairs) {
  Record record;
  for (auto& [key, value] : pairs) record_set(record, key, std::move(value));
  return record;
}

Value to_value(const Cell& cell) {
  if (!cell) return Absent{};
  return *cell;
}

}  // namespace form26as
