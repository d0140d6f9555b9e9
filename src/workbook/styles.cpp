/*
 * Builds the fonts of the shared look, each call returning a fresh Font by value that the caller
 * may put into a cell's style.
 */
#include "workbook/styles.h"

namespace form26as {

Font hdr_font() {
  return Font{std::string(FONT), true, "FFFFFF", 10};
}
Font cell_font() {
  return Font{std::string(FONT), false, "", 10};
}
Font title_font() {
  return Font{std::string(FONT), true, "FFFFFF", 13};
}
Font label_font() {
  return Font{std::string(FONT), true, "", 0};
}
Font credit_font() {
  return Font{std::string(FONT), true, std::string(CREDIT_INK), 0};
}
Font failed_font() {
  return Font{std::string(FONT), false, std::string(FAILED_INK), 10};
}

// The fifth value turns on the underline, which the other fonts leave off.
Font link_font() {
  return Font{std::string(FONT), false, std::string(LINK_INK), 10, true};
}

}  // namespace form26as
