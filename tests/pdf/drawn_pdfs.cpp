/*
 * Makes PDF files for tests in two ways and hands back their paths. For drawn pages, write_pdf
 * gives each callback a cairo context, on which draw_table and draw_text can work. For exact or
 * damaged structure, object bodies are written out as text, joined by pdf_file and saved by
 * write_file. Both ways take their path from temp_path, so files are kept apart by test.
 */
#include "drawn_pdfs.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace form26as::pdf::testing {
namespace {

constexpr double A4_WIDTH = 595.28, A4_HEIGHT = 841.89;

void rule(cairo_t* cr, double x0, double y0, double x1, double y1, RuleStyle style) {
  if (style == RuleStyle::stroked) {
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  } else {  // a filled rectangle 0.6 pt thick
    // Half the thickness. The rectangle also runs 0.3 past both ends so that corners close: (10,
    // 20) to (110, 20) becomes 100.6 by 0.6 at (9.7, 19.7). Ends must come in ascending order.
    const double t = 0.3;
    // Exact comparison works because draw_table passes the same double for both ends of a level
    // rule.
    if (y0 == y1)
      cairo_rectangle(cr, x0 - t, y0 - t, x1 - x0 + 2 * t, 2 * t);
    else
      cairo_rectangle(cr, x0 - t, y0 - t, 2 * t, y1 - y0 + 2 * t);
    cairo_fill(cr);
  }
}

}  // namespace

void draw_text(cairo_t* cr, double x, double y, const std::string& text, double size) {
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

void draw_table(cairo_t* cr, const DrawnTable& table) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const DrawnCell& c : table.cells) {
    // Spans index grid lines, so xs needs one more entry than there are columns: column 1 with
    // span 2 runs from xs[1] to xs[3]. Neighbouring cells each draw their shared side.
    const double left = table.xs[static_cast<std::size_t>(c.column)];
    const double right = table.xs[static_cast<std::size_t>(c.column + c.column_span)];
    const double top = table.ys[static_cast<std::size_t>(c.row)];
    const double bottom = table.ys[static_cast<std::size_t>(c.row + c.row_span)];
    rule(cr, left, top, right, top, table.style);
    rule(cr, left, bottom, right, bottom, table.style);
    rule(cr, left, top, left, bottom, table.style);
    rule(cr, right, top, right, bottom, table.style);
    std::istringstream lines(c.text);
    std::string line;
    double baseline = top + 10;
    // Empty text gives no lines, while a blank line between others still moves the baseline down
    // 10. Rows don't grow to fit the text.
    while (std::getline(lines, line)) {
      draw_text(cr, left + 3, baseline, line);
      baseline += 10;
    }
  }
}

std::string temp_path(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string prefix =
      info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() + "_" : "";
  // Names of parameterised tests contain slashes, which would otherwise be read as folders.
  for (char& ch : prefix)
    if (ch == '/') ch = '_';
  return ::testing::TempDir() + "form26as_pdf_" + prefix + name;
}

std::string write_pdf(const std::string& name,
                      const std::vector<std::function<void(cairo_t*)>>& pages,
                      bool upright_after_rotation) {
  const std::string path = temp_path(name);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), A4_WIDTH, A4_HEIGHT);
  cairo_t* cr = cairo_create(surface);
  for (const auto& draw : pages) {
    // Saved and restored around each page, so that neither the turn below nor a callback's own
    // changes carry over to the next page.
    cairo_save(cr);
    if (upright_after_rotation) {
      // Display point (u, v) of the turned page is drawn at (v, height - u).
      cairo_matrix_t m;
      // Cairo computes x' = v and y' = 841.89 - u, so (100, 50) lands at (50, 741.89). Callbacks
      // then have 841.89 across and 595.28 down.
      cairo_matrix_init(&m, 0, -1, 1, 0, 0, A4_HEIGHT);
      cairo_transform(cr, &m);
    }
    draw(cr);
    cairo_restore(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read after it, but before the
  // surface is released.
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  EXPECT_EQ(status, CAIRO_STATUS_SUCCESS) << cairo_status_to_string(status);
  return path;
}

std::string write_file(const std::string& name, const std::string& bytes) {
  const std::string path = temp_path(name);
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string deflated_stream(const std::string& data, const std::string& extra) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string packed(size, '\0');
  const int rc =
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()), 1);
  EXPECT_EQ(rc, Z_OK);
  // compress2 has lowered size from the upper bound to the bytes really used; /Length must count
  // just those.
  packed.resize(size);
  return "<< /Length " + std::to_string(packed.size()) + " /Filter /FlateDecode " + extra +
         " >>\nstream\n" + packed + "\nendstream";
}

std::string pdf_with_content(const std::string& name, const std::string& content) {
  // The references rely on objects being numbered from 1 in list order: 4 0 R is the content, 5 0
  // R the font.
  return write_file(
      name, pdf_file({
                "<< /Type /Catalog /Pages 2 0 R >>",
                "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
                "/Resources << /Font << /F1 5 0 R >> >> >>",
                "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream",
                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
            }));
}

std::string pdf_with_broken_second_page(const std::string& name, bool broken_stream) {
  const std::string content = "BT /F1 12 Tf 50 780 Td (Hello) Tj ET";
  // The first two bytes form a valid zlib header, so decoding fails in the data after it.
  const std::string garbage = "x\x9c this is not deflated data";
  return write_file(
      name,
      pdf_file({
          "<< /Type /Catalog /Pages 2 0 R >>",
          "<< /Type /Pages /Kids [3 0 R 6 0 R 3 0 R] /Count 3 >>",
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
          "/Resources << /Font << /F1 5 0 R >> >> >>",
          "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
              "\nendstream",
          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
          broken_stream ? "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 7 0 R >>"
                        : "(not a page)",
          "<< /Length " + std::to_string(garbage.size()) + " /Filter /FlateDecode >>\nstream\n" +
              garbage + "\nendstream",
      }));
}

std::string zero_page_pdf() {
  return write_file("zero_pages.pdf", pdf_file({"<< /Type /Catalog /Pages 2 0 R >>",
                                                "<< /Type /Pages /Kids [] /Count 0 >>"}));
}

bool run(const std::string& command) {
  // Both output streams are discarded, so a caller learns only whether the command succeeded.
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace form26as::pdf::testing
