/*
 * Turns a Style into a library format and keeps it in book.formats under the whole style, so equal
 * styles share one pointer. format_for is the entry for sheets being written; it adds the waiting
 * that a sheet on a second thread needs before make_format may change the workbook.
 */
#include "workbook/xlsx_formats.h"

#include <string>
#include <string_view>

#include "workbook/errors.h"

namespace form26as {
namespace {

// Reads the digits in base 16, so "FF0000" becomes 0xFF0000; text that does not start with a hex
// number makes std::stoul throw.
lxw_color_t rgb(std::string_view hex) {
  return static_cast<lxw_color_t>(std::stoul(std::string(hex), nullptr, 16));
}

}  // namespace

lxw_format* make_format(XlsxBook& book, const Style& style) {
  auto it = book.formats.find(style);
  if (it != book.formats.end()) return it->second;
  lxw_format* f = workbook_add_format(book.workbook);
  if (!f) throw WorkbookError("cannot write " + book.target + ": out of memory for a cell format");
  if (style.font) {
    format_set_font_name(f, style.font->family.c_str());
    if (style.font->bold) format_set_bold(f);
    if (!style.font->colour.empty()) format_set_font_color(f, rgb(style.font->colour));
    // A size of 0 leaves the library's default in place, as an empty colour does above.
    if (style.font->size > 0) format_set_font_size(f, style.font->size);
    if (style.font->underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
  }
  if (style.fill) {
    format_set_pattern(f, LXW_PATTERN_SOLID);
    // In a solid pattern the foreground colour is the one that shows.
    format_set_fg_color(f, rgb(*style.fill));
  }
  if (style.border) {
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, rgb(THIN_COLOUR));
  }
  if (style.alignment) {
    switch (style.alignment->horizontal) {
      case HAlign::left:
        format_set_align(f, LXW_ALIGN_LEFT);
        break;
      case HAlign::center:
        format_set_align(f, LXW_ALIGN_CENTER);
        break;
      case HAlign::right:
        format_set_align(f, LXW_ALIGN_RIGHT);
        break;
      case HAlign::none:
        break;
    }
    if (style.alignment->vertical == VAlign::center) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (style.alignment->wrap) format_set_text_wrap(f);
  }
  if (style.numfmt) format_set_num_format(f, style.numfmt->c_str());
  book.formats.emplace(style, f);
  return f;
}

lxw_format* format_for(SheetStream& stream, const Style& style) {
  XlsxBook& book = *stream.book;
  // Only a side stream carries a valid future. Prepared styles are looked up before the wait, so a
  // sheet using nothing else does not stall; after the first wait, later ones return at once.
  if (stream.others_done.valid()) {
    if (auto it = book.prepared.find(style); it != book.prepared.end()) return it->second;
    stream.others_done.wait();
  }
  return make_format(book, style);
}

}  // namespace form26as
