// The library's formats for our styles (xlsx_out.h): made once per style and kept on the book.
#pragma once

#include <xlsxwriter.h>

#include "workbook/xlsx_out.h"

namespace form26as {

// The format of style in book, made on first use (with its font, fill, border, alignment and
// number format) and the same pointer after. Not safe beside another thread using the library:
// making a format changes the workbook's list of formats.
lxw_format* make_format(XlsxBook& book, const Style& style);

// The format of a style for a sheet being written. A sheet written beside the book's own thread
// (side_stream) takes a format prepared before that thread started, or waits until the book's
// own thread is done with the library before it makes one: making a format, and its first use,
// change the library's shared style list.
lxw_format* format_for(SheetStream& stream, const Style& style);

}  // namespace form26as
