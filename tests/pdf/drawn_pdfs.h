// Small PDFs drawn with cairo for the tests: ruled tables, text, rotated pages, and files that
// are broken on purpose.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../support/pdf_bytes.h"  // pdf_file

struct _cairo;

namespace form26as::pdf::testing {

using form26as::testing::pdf_file;

// How a table's rules are drawn.
enum class RuleStyle { stroked, filled_thin };

// One cell of a drawn table: its first row and column, its spans and its text.
struct DrawnCell {
  int row = 0, column = 0;
  int row_span = 1, column_span = 1;
  std::string text;  // '\n' starts a new line inside the cell
};

// A table drawn from the grid lines xs (column edges) and ys (row edges), in points.
struct DrawnTable {
  std::vector<double> xs, ys;
  std::vector<DrawnCell> cells;
  RuleStyle style = RuleStyle::stroked;
};

// Draws text with its baseline at (x, y) in Liberation Sans of the given size.
void draw_text(_cairo* cr, double x, double y, const std::string& text, double size = 8);
// Draws a table: each cell's four sides and its text (8 pt, 3 pt from its top-left).
void draw_table(_cairo* cr, const DrawnTable& table);

// Writes an A4 PDF of as many pages as `pages` has drawing functions; returns its path (in the
// test's temporary folder). With `upright_after_rotation`, each page is drawn turned a quarter
// turn anticlockwise on a portrait page, so that it reads upright once /Rotate 90 is applied.
std::string write_pdf(const std::string& name,
                      const std::vector<std::function<void(_cairo*)>>& pages,
                      bool upright_after_rotation = false);

// A path in the test's temporary folder for a file called name.
std::string temp_path(const std::string& name);
// Writes bytes to a file in the temporary folder; returns its path.
std::string write_file(const std::string& name, const std::string& bytes);
// A stream object holding data compressed with /FlateDecode; extra entries go into its dictionary.
std::string deflated_stream(const std::string& data, const std::string& extra = "");
// A one-page A4 PDF written by hand around the given content stream, with Helvetica as /F1.
std::string pdf_with_content(const std::string& name, const std::string& content);
// A three-page PDF whose second page is broken: its content stream does not decompress
// (`broken_stream`) or its page object is not a page at all.
std::string pdf_with_broken_second_page(const std::string& name, bool broken_stream);
// A syntactically correct PDF whose page tree has no pages.
std::string zero_page_pdf();
// Runs a shell command; true when it exits with status 0.
bool run(const std::string& command);

}  // namespace form26as::pdf::testing
