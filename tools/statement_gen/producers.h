// Other programs that write a statement's PDF: a browser printing the portal's HTML view, and
// PDF tools re-saving the generated PDF. Readers must find the same figures in all of them.
//
//   const std::vector<Producer>& producers()   every producer, the original cairo drawing first
//   bool program_available(program)            whether program is on PATH
//   void produce(producer, statement, drawn, out)  writes the producer's PDF of the statement
//                                              (drawn: the statement as draw_statement wrote it)
//   void print_html(html, out)                 chromium --headless --print-to-pdf
#pragma once

#include <string>
#include <vector>

#include "statement_gen/statement.h"

namespace form26as::gen {

enum class ProducerKind {
  cairo,        // the generator's own drawing, unchanged
  chromium,     // the HTML view (html_view.h) printed by headless Chromium
  qpdf,         // qpdf --object-streams=generate --linearize
  mutool,       // mutool clean
  ghostscript,  // gs -sDEVICE=pdfwrite
  pdftocairo,   // pdftocairo -pdf (poppler drawing onto cairo)
};

struct Producer {
  ProducerKind kind;
  std::string name;     // "chromium", "qpdf", ... (usable in test names)
  std::string program;  // the program it needs; empty for cairo
};

const std::vector<Producer>& producers();

bool program_available(const std::string& program);

// Throws ToolError when the program is missing or fails, OutputError when nothing was written.
void produce(const Producer& producer, const Statement& statement, const std::string& drawn,
             const std::string& out);

void print_html(const std::string& html, const std::string& out);

}  // namespace form26as::gen
