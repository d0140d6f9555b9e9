// The statement as the portal's HTML view shows it: the same header table, headings, part grids
// (rows, cells, spans, header fills, 1px borders) and back matter, on A4 pages with 7 pt text,
// for a browser to print to PDF (producers.h). The browser breaks the pages itself, so the
// continuation pages carry no running line.
//
//   void write_html_view(statement, path)   writes the page; row by row, so long statements
//                                           need little memory
#pragma once

#include <string>

#include "statement_gen/statement.h"

namespace form26as::gen {

void write_html_view(const Statement& statement, const std::string& path);

}  // namespace form26as::gen
