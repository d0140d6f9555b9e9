// Looks at a written PDF through MuPDF's command-line tool: text lines and painted paths per page.
//
//   std::vector<ProbeLine> probe_lines(path, page)         text lines (mutool draw -F stext)
//   std::vector<ProbePath> probe_paths(path, page)         filled and stroked paths (-F trace)
//   std::vector<PaintStep> probe_paint_order(path, page)   fills and glyphs in painting order
//   std::string temp_pdf(name)                             a path in the tests' temporary folder
//   bool have_mutool()                                     whether mutool can be run
#pragma once

#include <string>
#include <vector>

struct ProbeLine {
  std::string text;
  double top = 0, bottom = 0, left = 0, right = 0;
};

// A path's extent; stroked paths also carry their line width.
struct ProbePath {
  bool stroked = false;
  double line_width = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One painting step: a filled subpath (its extent) or one glyph (its origin, x0 == x1, y0 == y1).
struct PaintStep {
  bool glyph = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

std::vector<ProbeLine> probe_lines(const std::string& path, int page);  // page: 1-based
std::vector<ProbePath> probe_paths(const std::string& path, int page);
std::vector<PaintStep> probe_paint_order(const std::string& path, int page);
std::string temp_pdf(const std::string& name);
bool have_mutool();
