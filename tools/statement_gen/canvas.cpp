#include "statement_gen/canvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

namespace form26as::gen {

namespace {

constexpr double PAD_X = 2.5;        // left and right padding inside a cell
constexpr double PAD_TOP = 2.4;      // space above a cell's first line
constexpr double PAD_BOTTOM = 2.0;   // space below its last line
constexpr double MARK_SCALE = 0.72;  // a mark's size against the cell text
constexpr double MARK_RAISE = 0.8;   // how far a mark's baseline sits above the text's

bool ascii_space(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\f' || ch == '\v';
}

bool looks_like_amount(std::string_view s) {
  if (s.empty()) return false;
  std::size_t i = 0, digits = 0;
  if (s[0] == '-' || s[0] == '(') ++i;
  for (; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch >= '0' && ch <= '9')
      ++digits;
    else if (ch != '.' && ch != ')' && ch != ',')
      return false;
  }
  return digits > 0 && s.find('.') != std::string_view::npos;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) out += '\n';
    out += lines[i];
  }
  return out;
}

// A small generated picture: rings of two colours, varied by seed.
cairo_surface_t* make_picture(int seed) {
  constexpr int N = 48;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, N, N);
  cairo_t* cr = cairo_create(s);
  const Colour a = seed == 0 ? hex(0x8B5A00) : hex(0x035B87);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_rgba(cr, a.r, a.g, a.b, seed >= 2 ? 0.06 : 1.0);
  cairo_arc(cr, N / 2.0, N / 2.0, N / 2.0 - 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, seed >= 2 ? 0.0 : 1.0);
  cairo_arc(cr, N / 2.0, N / 2.0, N / 3.0, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

}  // namespace

std::size_t space_length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if ((b >= 0x09 && b <= 0x0D) || (b >= 0x1C && b <= 0x20)) return 1;
  auto at = [&](std::size_t k) {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
  };
  if (b == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
  if (b == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;  // U+1680
  if (b == 0xE2 && at(1) == 0x80) {
    const unsigned c = at(2);
    if ((c >= 0x80 && c <= 0x8A) || c == 0xA8 || c == 0xA9 || c == 0xAF) return 3;
  }
  if (b == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;  // U+205F
  if (b == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;  // U+3000
  return 0;
}

std::string clean_text(std::string_view text) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t n = space_length(text, i)) {
      pending_space = true;
      i += n;
      continue;
    }
    if (pending_space && !out.empty()) out += ' ';
    pending_space = false;
    out += text[i++];
  }
  return out;
}

struct Canvas::WidthCache {
  std::unordered_map<std::string, double> map;
};

// Drawing held back so that many cells become few drawing operations.
struct Canvas::Batch {
  struct Fill {
    double x, y, w, h;
    Colour colour;
  };
  std::vector<Fill> fills;
  std::vector<std::array<double, 4>> rules;
  std::vector<cairo_glyph_t> glyphs;
  TextStyle glyph_style;
};

Canvas::Canvas(const std::string& path, CanvasOptions options)
    : options_(std::move(options)),
      path_(path),
      widths_(std::make_unique<WidthCache>()),
      batch_(std::make_unique<Batch>()) {
  if (!path.empty()) {
    surface_ = cairo_pdf_surface_create(path.c_str(), A4.width, A4.height);
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface_);
      throw OutputError("cannot write " + path);
    }
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "Annual Tax Statement");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "form26as make-statement");
    cr_ = cairo_create(surface_);
  } else {
    measure_surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cr_ = cairo_create(measure_surface_);
  }
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, fo);
  cairo_font_options_destroy(fo);
  for (int bold = 0; bold < 2; ++bold)
    faces_[bold] =
        cairo_toy_font_face_create(options_.font.c_str(), CAIRO_FONT_SLANT_NORMAL,
                                   bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_face(cr_, static_cast<cairo_font_face_t*>(faces_[0]));
  cairo_set_font_size(cr_, 100);
  cairo_font_extents_t fe;
  cairo_font_extents(cr_, &fe);
  ascent_ = fe.ascent / 100;
  descent_ = fe.descent / 100;
}

Canvas::~Canvas() {
  try {
    finish();
  } catch (...) {
  }
}

void Canvas::finish() {
  if (finished_) return;
  finished_ = true;
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  if (surface_) {
    flush();
    cairo_destroy(cr_);
    cairo_surface_finish(surface_);
    status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
  } else {
    cairo_destroy(cr_);
    cairo_surface_destroy(measure_surface_);
  }
  cr_ = nullptr;
  for (void* f : faces_) cairo_font_face_destroy(static_cast<cairo_font_face_t*>(f));
  for (cairo_surface_t* s : images_) cairo_surface_destroy(s);
  images_.clear();
  if (status != CAIRO_STATUS_SUCCESS)
    throw OutputError("cannot write " + path_ + ": " + cairo_status_to_string(status));
}

void Canvas::begin_page(PageSize size) {
  if (finished_) throw GeneratorError("page started after the file was finished");
  if (surface_) {
    flush();
    if (page_count_ > 0) cairo_show_page(cr_);
    cairo_pdf_surface_set_size(surface_, size.width, size.height);
  }
  size_ = size;
  ++page_count_;
}

void Canvas::select(const TextStyle& style) {
  cairo_set_font_face(cr_, static_cast<cairo_font_face_t*>(faces_[style.bold ? 1 : 0]));
  cairo_set_font_size(cr_, style.size);
}

double Canvas::text_width(std::string_view s, const TextStyle& style) {
  if (s.empty()) return 0;
  std::string key;
  key.reserve(s.size() + 2);
  key += style.bold ? 'b' : 'r';
  key += s;
  auto it = widths_->map.find(key);
  if (it != widths_->map.end()) return it->second * style.size;
  if (widths_->map.size() > 200000) widths_->map.clear();
  cairo_set_font_face(cr_, static_cast<cairo_font_face_t*>(faces_[style.bold ? 1 : 0]));
  cairo_set_font_size(cr_, 100);
  cairo_text_extents_t te;
  const std::string z(s);
  cairo_text_extents(cr_, z.c_str(), &te);
  widths_->map.emplace(std::move(key), te.x_advance / 100);
  return te.x_advance / 100 * style.size;
}

TextBox Canvas::text(std::string_view s, double x, double top, const TextStyle& style,
                     Align align) {
  if (page_count_ == 0) throw GeneratorError("text drawn before the first page");
  const double w = text_width(s, style);
  double left = x;
  if (align == Align::centre) left = x - w / 2;
  if (align == Align::right) left = x - w;
  const double baseline = top + ascent(style.size);
  if (surface_ && !s.empty()) {
    Batch& b = *batch_;
    const TextStyle& g = b.glyph_style;
    if (!b.glyphs.empty() &&
        (g.size != style.size || g.bold != style.bold || g.colour.r != style.colour.r ||
         g.colour.g != style.colour.g || g.colour.b != style.colour.b))
      flush_text();
    b.glyph_style = style;
    select(style);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    if (cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr_), left, baseline, s.data(),
                                         static_cast<int>(s.size()), &glyphs, &count, nullptr,
                                         nullptr, nullptr) == CAIRO_STATUS_SUCCESS) {
      b.glyphs.insert(b.glyphs.end(), glyphs, glyphs + count);
      cairo_glyph_free(glyphs);
    }
  }
  return {page(), left, top, left + w, baseline + descent(style.size), baseline};
}

std::vector<std::string> Canvas::wrap(std::string_view text, double width, const TextStyle& style) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view para =
        text.substr(start, nl == std::string_view::npos ? text.size() - start : nl - start);
    // Tokens end after a run of spaces or after '/'.
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0, t = 0; i < para.size();) {
      if (ascii_space(para[i])) {
        while (i < para.size() && ascii_space(para[i])) ++i;
        tokens.push_back(para.substr(t, i - t));
        t = i;
      } else if (para[i] == '/') {
        ++i;
        tokens.push_back(para.substr(t, i - t));
        t = i;
      } else {
        ++i;
      }
      if (i == para.size() && t < i) tokens.push_back(para.substr(t, i - t));
    }
    auto rtrim = [](std::string s) {
      while (!s.empty() && ascii_space(s.back())) s.pop_back();
      return s;
    };
    std::string line;
    for (std::string_view tok : tokens) {
      std::string candidate = line + std::string(tok);
      if (line.empty() || text_width(rtrim(candidate), style) <= width) {
        line = std::move(candidate);
      } else {
        lines.push_back(rtrim(line));
        line = std::string(tok);
      }
      // A token too wide on its own is cut between characters (UTF-8 sequences kept whole).
      while (text_width(rtrim(line), style) > width && rtrim(line).size() > 1) {
        std::size_t cut = 0;
        for (std::size_t i = 1; i <= line.size(); ++i) {
          if (i < line.size() && (static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
          if (text_width(line.substr(0, i), style) > width) break;
          cut = i;
        }
        if (cut == 0) cut = 1;
        while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
        if (cut >= line.size()) break;
        lines.push_back(rtrim(line.substr(0, cut)));
        line = line.substr(cut);
      }
    }
    lines.push_back(rtrim(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

void Canvas::flush_fills() {
  Batch& b = *batch_;
  for (std::size_t i = 0; i < b.fills.size();) {
    const Colour c = b.fills[i].colour;
    for (; i < b.fills.size() && b.fills[i].colour.r == c.r && b.fills[i].colour.g == c.g &&
           b.fills[i].colour.b == c.b;
         ++i)
      cairo_rectangle(cr_, b.fills[i].x, b.fills[i].y, b.fills[i].w, b.fills[i].h);
    cairo_set_source_rgb(cr_, c.r, c.g, c.b);
    cairo_fill(cr_);
  }
  b.fills.clear();
}

void Canvas::flush_text() {
  Batch& b = *batch_;
  if (b.glyphs.empty()) return;
  flush_fills();  // cell fills are backgrounds: they go out before any text that may lie on them
  select(b.glyph_style);
  cairo_set_source_rgb(cr_, b.glyph_style.colour.r, b.glyph_style.colour.g, b.glyph_style.colour.b);
  cairo_show_glyphs(cr_, b.glyphs.data(), static_cast<int>(b.glyphs.size()));
  b.glyphs.clear();
}

void Canvas::flush() {
  if (!surface_) return;
  Batch& b = *batch_;
  flush_fills();
  flush_text();
  if (!b.rules.empty()) {
    cairo_set_source_rgb(cr_, 0.55, 0.55, 0.55);
    const double t = options_.rule_thickness / 2;
    for (const auto& r : b.rules) {
      if (options_.rules == RuleStyle::stroked) {
        cairo_move_to(cr_, r[0], r[1]);
        cairo_line_to(cr_, r[2], r[3]);
      } else {
        cairo_rectangle(cr_, std::min(r[0], r[2]) - t, std::min(r[1], r[3]) - t,
                        std::abs(r[2] - r[0]) + 2 * t, std::abs(r[3] - r[1]) + 2 * t);
      }
    }
    if (options_.rules == RuleStyle::stroked) {
      cairo_set_line_width(cr_, options_.stroke_width);
      cairo_stroke(cr_);
    } else {
      cairo_fill(cr_);
    }
    b.rules.clear();
  }
}

void Canvas::image(double x, double top, double width, double height, int seed) {
  if (!surface_) return;
  flush();
  while (static_cast<int>(images_.size()) <= seed)
    images_.push_back(make_picture(static_cast<int>(images_.size())));
  cairo_surface_t* img = images_[static_cast<std::size_t>(seed)];
  cairo_save(cr_);
  cairo_translate(cr_, x, top);
  cairo_scale(cr_, width / cairo_image_surface_get_width(img),
              height / cairo_image_surface_get_height(img));
  cairo_set_source_surface(cr_, img, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Canvas::fill_rect(double x, double y, double w, double h, Colour colour) {
  if (surface_) batch_->fills.push_back({x, y, w, h, colour});
}

void Canvas::rule(double x0, double y0, double x1, double y1) {
  if (surface_) batch_->rules.push_back({x0, y0, x1, y1});
}

GridBox Canvas::grid(const Grid& grid, double left, double top, const PageFlow* flow,
                     bool collect_read) {
  GridWriter w(*this, grid.widths, left, top, flow, collect_read, grid.font_size);
  for (const GridRow& row : grid.rows) w.add(row);
  return w.finish();
}

// ---- GridWriter ----

GridWriter::GridWriter(Canvas& canvas, std::vector<double> widths, double left, double top,
                       const PageFlow* flow, bool collect_read, double font_size)
    : c_(canvas),
      widths_(std::move(widths)),
      flow_(flow),
      collect_(collect_read),
      font_size_(font_size),
      y_(top) {
  if (widths_.empty()) throw ShapeError("a grid needs at least one column");
  xs_.push_back(left);
  for (double w : widths_) {
    if (!(w > 0)) throw ShapeError("grid column widths must be positive");
    xs_.push_back(xs_.back() + w);
  }
  box_.left = left;
  box_.right = xs_.back();
  pending_cover_.assign(widths_.size(), 0);
}

void GridWriter::add(GridRow row) {
  if (finished_) throw GeneratorError("row added to a finished grid");
  const int n = static_cast<int>(widths_.size());
  std::vector<int> owner(widths_.size(), -1);  // anchor index starting here, -2 covered
  std::vector<GridCell> anchors;
  int col = 0;
  auto skip_covered = [&] {
    while (col < n && pending_cover_[static_cast<std::size_t>(col)] > 0)
      owner[static_cast<std::size_t>(col++)] = -2;
  };
  for (GridCell& cell : row.cells) {
    skip_covered();
    if (cell.col_span < 1 || cell.row_span < 1) throw ShapeError("cell spans must be at least 1");
    if (col + cell.col_span > n)
      throw ShapeError("row has more cells than the grid's " + std::to_string(n) + " columns");
    for (int k = col; k < col + cell.col_span; ++k) {
      if (pending_cover_[static_cast<std::size_t>(k)] > 0)
        throw ShapeError("cell overlaps a row span");
      owner[static_cast<std::size_t>(k)] = k == col ? static_cast<int>(anchors.size()) : -2;
    }
    col += cell.col_span;
    anchors.push_back(std::move(cell));
  }
  // Positions no cell covers get empty cells, so every grid row is fully ruled.
  for (skip_covered(); col < n; skip_covered()) {
    owner[static_cast<std::size_t>(col++)] = static_cast<int>(anchors.size());
    anchors.push_back(GridCell{});
  }
  // Row spans: this row's anchors cover the rows below.
  for (int k = 0; k < n; ++k) {
    auto& pc = pending_cover_[static_cast<std::size_t>(k)];
    if (pc > 0) --pc;
  }
  for (int k = 0; k < n; ++k) {
    const int a = owner[static_cast<std::size_t>(k)];
    if (a >= 0) {
      const GridCell& cell = anchors[static_cast<std::size_t>(a)];
      for (int j = k; j < k + cell.col_span; ++j)
        pending_cover_[static_cast<std::size_t>(j)] = cell.row_span - 1;
    }
  }
  row.cells = std::move(anchors);
  pending_.push_back(std::move(row));
  cover_.push_back(std::move(owner));
  if (std::all_of(pending_cover_.begin(), pending_cover_.end(), [](int v) { return v == 0; }))
    place_group();
}

void GridWriter::place_group() {
  const TextStyle base{font_size_, false, BLACK};
  const double lh = c_.line_height(font_size_);
  const std::size_t nrows = pending_.size();
  // Wrap every anchor and work out the row heights.
  struct Laid {
    std::size_t row, col, anchor;
    std::vector<std::string> lines;
    double need;
  };
  std::vector<Laid> laid;
  std::vector<double> heights(nrows, 0);
  for (std::size_t r = 0; r < nrows; ++r) {
    heights[r] = pending_[r].min_height;
    for (std::size_t k = 0; k < widths_.size(); ++k) {
      const int a = cover_[r][k];
      if (a < 0) continue;
      const GridCell& cell = pending_[r].cells[static_cast<std::size_t>(a)];
      const double w = xs_[k + static_cast<std::size_t>(cell.col_span)] - xs_[k] - 2 * PAD_X;
      TextStyle st = base;
      st.bold = cell.bold;
      std::vector<std::string> lines = c_.wrap(cell.text, w, st);
      const double need = PAD_TOP + lh * static_cast<double>(lines.size()) + PAD_BOTTOM;
      if (cell.row_span == 1) heights[r] = std::max(heights[r], need);
      laid.push_back({r, k, static_cast<std::size_t>(a), std::move(lines), need});
    }
  }
  for (const Laid& l : laid) {
    const GridCell& cell = pending_[l.row].cells[l.anchor];
    if (cell.row_span == 1) continue;
    const std::size_t last =
        std::min(nrows - 1, l.row + static_cast<std::size_t>(cell.row_span) - 1);
    double have = 0;
    for (std::size_t r = l.row; r <= last; ++r) have += heights[r];
    if (have < l.need) heights[last] += l.need - have;
  }
  double total = 0;
  for (double h : heights) total += h;

  if (!piece_open_) {
    piece_open_ = true;
    piece_top_ = y_;
    boundary_used_.assign(widths_.size() + 1, false);
  } else if (flow_ && y_ + total > flow_->bottom && y_ > piece_top_) {
    close_piece();
    y_ = flow_->next_page();
    piece_open_ = true;
    piece_top_ = y_;
    boundary_used_.assign(widths_.size() + 1, false);
  }

  std::vector<double> tops(nrows + 1, y_);
  for (std::size_t r = 0; r < nrows; ++r) tops[r + 1] = tops[r] + heights[r];
  // Fills, then text, then this group's rules.
  for (const Laid& l : laid) {
    const GridCell& cell = pending_[l.row].cells[l.anchor];
    const std::size_t last = std::min(nrows, l.row + static_cast<std::size_t>(cell.row_span));
    const double x0 = xs_[l.col], x1 = xs_[l.col + static_cast<std::size_t>(cell.col_span)];
    if (cell.fill) c_.fill_rect(x0, tops[l.row], x1 - x0, tops[last] - tops[l.row], *cell.fill);
  }
  for (const Laid& l : laid) {
    const GridCell& cell = pending_[l.row].cells[l.anchor];
    const std::size_t last = std::min(nrows, l.row + static_cast<std::size_t>(cell.row_span));
    const double x0 = xs_[l.col], x1 = xs_[l.col + static_cast<std::size_t>(cell.col_span)];
    TextStyle st = base;
    st.bold = cell.bold;
    st.colour = cell.colour;
    TextStyle mark_style = st;
    mark_style.size = font_size_ * MARK_SCALE;
    const Align align =
        cell.align ? *cell.align
                   : (looks_like_amount(clean_text(cell.text)) ? Align::right : Align::centre);
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
      const bool with_mark = !cell.mark.empty() && i + 1 == l.lines.size();
      const std::string shown = with_mark ? l.lines[i] + " " : l.lines[i];
      double w = c_.text_width(shown, st);
      if (with_mark) w += c_.text_width(cell.mark, mark_style);
      double left = x0 + PAD_X;
      if (align == Align::centre) left = (x0 + x1 - w) / 2;
      if (align == Align::right) left = x1 - PAD_X - w;
      const double top =
          tops[l.row] + PAD_TOP + c_.line_height(font_size_) * static_cast<double>(i);
      const TextBox box = c_.text(shown, left, top, st);
      if (with_mark) {
        const double mark_top = box.baseline - MARK_RAISE - c_.ascent(mark_style.size);
        c_.text(cell.mark, box.right, mark_top, mark_style);
      }
    }
    rules_.push_back({x0, tops[l.row], x1, tops[l.row]});
    rules_.push_back({x0, tops[l.row], x0, tops[last]});
  }
  for (std::size_t r = 0; r < nrows; ++r) {
    box_.rows.push_back({c_.page(), tops[r], tops[r + 1]});
    if (!collect_) continue;
    ReadRow read(widths_.size());
    for (const Laid& l : laid) {
      if (l.row != r) continue;
      const GridCell& cell = pending_[r].cells[l.anchor];
      std::string text = join_lines(l.lines);
      if (!cell.mark.empty()) text += " " + cell.mark;
      read[l.col] = clean_text(text);
      boundary_used_[l.col] = true;
      boundary_used_[l.col + static_cast<std::size_t>(cell.col_span)] = true;
    }
    piece_read_.push_back(std::move(read));
  }
  for (const Segment& s : rules_) c_.rule(s.x0, s.y0, s.x1, s.y1);
  rules_.clear();
  c_.flush();
  y_ = tops[nrows];
  pending_.clear();
  cover_.clear();
}

void GridWriter::close_piece() {
  if (!piece_open_) return;
  c_.rule(xs_.back(), piece_top_, xs_.back(), y_);
  c_.rule(xs_.front(), y_, xs_.back(), y_);
  c_.flush();
  box_.pieces.push_back({c_.page(), piece_top_, y_});
  piece_open_ = false;
  // Columns whose edges no cell of this piece uses are not columns to a reader: merge them.
  for (ReadRow& full : piece_read_) {
    ReadRow merged;
    for (std::size_t k = 0; k < full.size(); ++k)
      if (boundary_used_[k]) merged.push_back(std::move(full[k]));
    box_.read.push_back(std::move(merged));
  }
  piece_read_.clear();
}

GridBox GridWriter::finish() {
  if (finished_) return box_;
  if (!pending_.empty()) {
    // Row spans reaching past the last row are cut at the grid's end.
    std::fill(pending_cover_.begin(), pending_cover_.end(), 0);
    place_group();
  }
  close_piece();
  finished_ = true;
  return box_;
}

}  // namespace form26as::gen
