/*
 * Builds the text shown for a caught exception from its run-time type name and its what() message.
 */
#include "conversion/failures.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace form26as {

std::string failure_type_name(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // Falls back to the mangled name when demangling fails, so there is still a name to show.
  std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
  // Drop namespaces ("form26as::pdf::NotAPdf" -> "NotAPdf"), but not inside template arguments.
  std::size_t cut = name.find('<');
  // The search runs backwards from the first '<', or from the end without one.
  std::size_t colon = name.rfind("::", cut == std::string::npos ? std::string::npos : cut);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

std::string failure_text(const std::exception& error) {
  return failure_type_name(error) + ": " + error.what();
}

}  // namespace form26as
