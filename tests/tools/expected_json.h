// The part rows of make-statement's --expected JSON, read back for the generator's tests.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "statement_gen/statement_gen.h"

namespace form26as::gen {

// "part_rows" of an --expected JSON: part -> rows, a null cell read as absent.
inline std::map<std::string, std::vector<ReadRow>> part_rows_of(const nlohmann::json& expected) {
  std::map<std::string, std::vector<ReadRow>> parts;
  for (const auto& [part, rows] : expected.at("part_rows").items()) {
    std::vector<ReadRow>& read = parts[part];
    for (const auto& row : rows) {
      ReadRow r;
      for (const auto& cell : row)
        r.push_back(cell.is_null() ? ReadCell{} : ReadCell{cell.get<std::string>()});
      read.push_back(std::move(r));
    }
  }
  return parts;
}

}  // namespace form26as::gen
