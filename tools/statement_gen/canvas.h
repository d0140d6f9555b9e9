// Low-level page drawing on a cairo PDF surface: pages, text lines and ruled grids, each drawing
// reporting where it landed (points from the page's top, y down, as a PDF reader measures them).
//
//   void begin_page(PageSize)             starts the next page (call once before drawing)
//   TextBox text(s, x, top, style, align) draws one line whose box top is `top`
//   double text_width(s, style)           the advance width of s
//   std::vector<std::string> wrap(...)    splits text into lines that fit a width
//   GridBox grid(grid, left, top, flow)   draws a ruled grid (see GridWriter for row by row)
//   void image(x, top, w, h, seed)        paints a small generated picture (logos, watermark)
//   void finish()                         writes the file's end; the destructor does it too
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace form26as::gen {

// A failure of the generator: a file that cannot be written, a grid or statement of the wrong
// shape.
struct GeneratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct OutputError : GeneratorError {
  using GeneratorError::GeneratorError;
};
struct ShapeError : GeneratorError {
  using GeneratorError::GeneratorError;
};

struct Colour {
  double r = 0, g = 0, b = 0;
};
// 0xRRGGBB to a colour.
constexpr Colour hex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}
inline constexpr Colour BLACK = hex(0x000000);
inline constexpr Colour WHITE = hex(0xFFFFFF);
inline constexpr Colour DARK_BLUE = hex(0x035B87);   // party header and label cells
inline constexpr Colour LIGHT_BLUE = hex(0xC5D9F1);  // transaction header cells

struct PageSize {
  double width = 595.28, height = 841.89;
};
inline constexpr PageSize A4{};
inline constexpr PageSize A4_LANDSCAPE{841.89, 595.28};

// How table rules are drawn: 0.1 pt stroked lines, or thin filled rectangles (0.5 pt).
enum class RuleStyle { stroked, filled };
enum class Align { left, centre, right };

struct TextStyle {
  double size = 7;
  bool bold = false;
  Colour colour = BLACK;
};

struct CanvasOptions {
  RuleStyle rules = RuleStyle::stroked;
  std::string font = "Liberation Sans";
  double stroke_width = 0.1;    // stroked rules
  double rule_thickness = 0.5;  // filled rules
};

// Where a text line landed. top = baseline - font ascent: the top of the line's box.
struct TextBox {
  int page = 0;
  double left = 0, top = 0, right = 0, bottom = 0, baseline = 0;
};

// One grid cell. Cells of a row are listed left to right; positions covered by an earlier cell's
// column span or by a row span from a row above are skipped (list only the cells that start).
struct GridCell {
  std::string text{};  // wrapped to the cell's width; '\n' forces a break
  std::string mark{};  // small raised text after a space ("1", "#", "##"); empty: none
  int col_span = 1, row_span = 1;
  std::optional<Colour> fill{};
  Colour colour = BLACK;
  bool bold = false;
  std::optional<Align> align{};  // default: right for amounts, centre otherwise
};

struct GridRow {
  std::vector<GridCell> cells{};
  double min_height = 0;  // the row is at least this high (e.g. 20 pt for a blank row)
};

struct Grid {
  std::vector<double> widths{};  // column widths in points
  std::vector<GridRow> rows{};
  double font_size = 7;
};

// A cell as a PDF reader gives it back: text once for a spanning cell, absent for the positions
// it covers; whitespace cleaned (runs become one space, ends trimmed).
using ReadCell = std::optional<std::string>;
using ReadRow = std::vector<ReadCell>;

// One page's share of a grid: the top and bottom rule lines.
struct GridPiece {
  int page = 0;
  double top = 0, bottom = 0;
};
struct RowBox {
  int page = 0;
  double top = 0, bottom = 0;
};
struct GridBox {
  double left = 0, right = 0;
  std::vector<GridPiece> pieces{};  // one per page the grid touches, in order
  std::vector<RowBox> rows{};       // one per grid row
  std::vector<ReadRow> read{};      // the rows as read (when collected); on each page a reader sees
                                    // only the columns whose edges some cell of that page's piece
                                    // uses, so rows of a piece whose cells all span columns 2-5
                                    // read with those columns merged into one
};

// Lets a grid run over page breaks: a row group that would cross `bottom` goes to the next page,
// where next_page() (which starts the page and draws its running line) says the content resumes.
struct PageFlow {
  double bottom = 0;
  std::function<double()> next_page{};
};

class Canvas {
 public:
  // Writes a PDF to path. An empty path measures only: nothing is drawn or written.
  explicit Canvas(const std::string& path, CanvasOptions options = {});
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void begin_page(PageSize size = A4);
  int page() const { return page_count_ - 1; }  // 0-based index of the current page
  int page_count() const { return page_count_; }
  PageSize page_size() const { return size_; }
  const CanvasOptions& options() const { return options_; }
  bool drawing() const { return surface_ != nullptr; }

  // Draws s on one line; x is the left edge, centre or right edge by align.
  TextBox text(std::string_view s, double x, double top, const TextStyle& style,
               Align align = Align::left);
  double text_width(std::string_view s, const TextStyle& style);
  double ascent(double size) const { return ascent_ * size; }
  double descent(double size) const { return descent_ * size; }
  double line_height(double size) const { return size * 1.2; }

  // Lines of text fitting width: breaks at spaces and after '/', at '\n', and inside a word that
  // is wider than the width on its own.
  std::vector<std::string> wrap(std::string_view text, double width, const TextStyle& style);

  GridBox grid(const Grid& grid, double left, double top, const PageFlow* flow = nullptr,
               bool collect_read = true);

  void image(double x, double top, double width, double height, int seed);

  // Low-level drawing used by the grid: a filled rectangle and a rule segment.
  void fill_rect(double x, double y, double w, double h, Colour colour);
  void rule(double x0, double y0, double x1, double y1);

  // Emits drawing held back for batching (fills, then text, then rules). Called by the grid
  // after each row group and before a page ends; drawings in between may be batched together.
  void flush();

  void finish();

 private:
  void select(const TextStyle& style);
  void flush_fills();
  void flush_text();
  CanvasOptions options_;
  cairo_surface_t* surface_ = nullptr;  // null when measuring only
  cairo_surface_t* measure_surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  void* faces_[2] = {nullptr, nullptr};
  std::vector<cairo_surface_t*> images_;
  double ascent_ = 0.905, descent_ = 0.212;
  int page_count_ = 0;
  PageSize size_{};
  bool finished_ = false;
  std::string path_;
  struct WidthCache;
  std::unique_ptr<WidthCache> widths_;
  struct Batch;
  std::unique_ptr<Batch> batch_;
};

// Draws a grid row by row, so a grid of any length needs little memory. Rows tied by row spans
// are placed together and never split over a page break.
class GridWriter {
 public:
  GridWriter(Canvas& canvas, std::vector<double> widths, double left, double top,
             const PageFlow* flow = nullptr, bool collect_read = true, double font_size = 7);
  void add(GridRow row);
  GridBox finish();  // draws what is left and the last rules; returns the placement

 private:
  void place_group();
  void close_piece();
  Canvas& c_;
  std::vector<double> widths_, xs_;
  const PageFlow* flow_;
  bool collect_;
  double font_size_;
  double y_;
  GridBox box_;
  std::vector<GridRow> pending_;
  std::vector<int> pending_cover_;  // per column: rows still covered by a row span
  std::vector<std::vector<int>>
      cover_;  // per pending row and column: its anchor index, or -2 covered
  struct Segment {
    double x0, y0, x1, y1;
  };
  std::vector<Segment> rules_;       // rules of the current group
  std::vector<ReadRow> piece_read_;  // the current piece's rows, one cell per grid column
  std::vector<bool>
      boundary_used_;  // column edges some cell of the current piece starts or ends at
  double piece_top_ = 0;
  bool piece_open_ = false;
  bool finished_ = false;
};

// Whitespace cleaning as a reader does it: runs of whitespace become one space, ends trimmed.
std::string clean_text(std::string_view text);

// Length in bytes of the whitespace character starting at s[i] (one of the 29 a reader counts:
// ASCII 0x09-0x0D, 0x1C-0x20, U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000), or 0.
std::size_t space_length(std::string_view s, std::size_t i);

}  // namespace form26as::gen
