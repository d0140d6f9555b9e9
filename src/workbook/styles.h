// The workbook's shared look: colours, border, number format, fonts and the cell style record.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace form26as {

inline constexpr std::string_view FONT = "Arial";          // family of every font we set
inline constexpr std::string_view DARK = "283888";         // fill of header cells
inline constexpr std::string_view LIGHT = "E7EAF6";        // fill of the sums of a TOTAL row
inline constexpr std::string_view TITLEFILL = "1E2A6A";    // fill of title cells
inline constexpr std::string_view CREDITFILL = "FFE699";   // fill of the credit amounts
inline constexpr std::string_view CREDIT_INK = "1A1F3D";   // ink of the credit labels and amounts
inline constexpr std::string_view THIN_COLOUR = "9EA6BD";  // colour of a thin border side
inline constexpr std::string_view FAILED_INK = "C00000";   // ink of the failed checks
inline constexpr std::string_view LINK_INK = "0563C1";     // ink of a link, as Excel's own
inline constexpr std::string_view NUMFMT = "#,##0.00;(#,##0.00);-";  // amounts

// A font; an empty colour or a size of 0 means "not set" (the workbook default applies).
struct Font {
  std::string family;
  bool bold = false;
  std::string colour;
  double size = 0;
  bool underline = false;  // a single underline: the links
  auto operator<=>(const Font&) const = default;
};

enum class HAlign : unsigned char { none, left, center, right };
enum class VAlign : unsigned char { none, center };

struct Alignment {
  HAlign horizontal = HAlign::none;
  VAlign vertical = VAlign::none;
  bool wrap = false;
  auto operator<=>(const Alignment&) const = default;
};

// The whole style of a cell; each attribute is set or not set, and setting one replaces it only.
// The border, when set, is BORDER: THIN on the left, right, top and bottom.
struct Style {
  std::optional<Font> font;
  std::optional<std::string> fill;  // solid fill, foreground colour
  bool border = false;
  std::optional<Alignment> alignment;
  std::optional<std::string> numfmt;
  auto operator<=>(const Style&) const = default;
};

// Bold white Arial 10: header cells.
Font hdr_font();
// Arial 10: data cells.
Font cell_font();
// Bold white Arial 13: titles.
Font title_font();
// Bold Arial, no colour or size: the TOTAL label and the Index detail labels.
Font label_font();
// Bold Arial in CREDIT_INK: the credit labels and amounts.
Font credit_font();
// Arial 10 in FAILED_INK: the failed checks.
Font failed_font();
// Arial 10 in LINK_INK, underlined: a link to another file.
Font link_font();

// Alignments in use.
inline constexpr Alignment LEFT_CENTRED{HAlign::left, VAlign::center, false};
inline constexpr Alignment RIGHT{HAlign::right, VAlign::none, false};
inline constexpr Alignment CENTRED_WRAP{HAlign::center, VAlign::center, true};

}  // namespace form26as
