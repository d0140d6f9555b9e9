// Draws a Statement as the portal lays it out, and tells what a correct reader must find in it.
//
//   DrawResult draw_statement(statement, path, options)  writes the PDF; returns what was drawn
//   Expected expected_rows(statement)                    the same layout, measured only
//   (the heading and date rules a reader applies to lines: headings.h)
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "statement_gen/canvas.h"
#include "statement_gen/headings.h"
#include "statement_gen/statement.h"

namespace form26as::gen {

// What a correct reader gathers: each part's table rows in order (keys are the numerals or
// letters of the heading lines above the tables, "XI" and "B1" included), and the header details
// of page 1 (keys "Data updated till", "PAN", "Financial Year", "Assessment Year",
// "Name of Assessee", "Address"; a key is present only when found, its value absent when the
// label ends its row).
//
// The statement's first heading line decides its layout: a numbered heading (PART-I) makes it
// "numbered", a lettered one (PART A, Part D) "lettered", and then only that layout's headings
// start parts. A line that is both counts as numbered; no heading at all reads as "numbered".
struct Expected {
  std::map<std::string, std::vector<ReadRow>> part_rows{};
  std::map<std::string, ReadCell> meta{};
  int pages = 0;
  std::string layout = "numbered";
};

// Where a free text line or a grid's page piece landed (grid cell text is not listed).
struct Placement {
  enum Kind { line, table } kind = line;
  int page = 0;
  double top = 0, bottom = 0;
  std::string text{};                    // a line's text; empty for a table piece
  std::optional<std::string> numeral{};  // a table: the part a reader gathers it into, if any
};

struct DrawOptions {
  RuleStyle rules = RuleStyle::stroked;
  bool collect = true;    // false: no rows or placements kept (long statements, flat memory)
  bool watermark = true;  // a faint picture behind every page
};

struct DrawResult {
  Expected expected{};
  std::vector<Placement> placements{};
};

// Page geometry, in points.
inline constexpr double MARGIN_LEFT = 10, MARGIN_TOP = 25, MARGIN_RIGHT = 20, MARGIN_BOTTOM = 20;
inline constexpr double RUNNING_LINE_TOP = 12;  // pages 2+: "Assessee PAN: ..." line
inline constexpr double CONTINUATION_TOP = 30;  // pages 2+: where content resumes

DrawResult draw_statement(const Statement& statement, const std::string& path,
                          const DrawOptions& options = {});
Expected expected_rows(const Statement& statement);

}  // namespace form26as::gen
