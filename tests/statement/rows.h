// Hand-made table rows for the statement model's tests.
#pragma once

#include <initializer_list>

#include "statement/types.h"

namespace form26as::testing {

// A raw row of texts, every cell present.
inline RawRow cells(std::initializer_list<const char*> texts) {
  RawRow row;
  for (const char* t : texts) row.emplace_back(t);
  return row;
}

}  // namespace form26as::testing
