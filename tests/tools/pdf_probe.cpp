/*
 * Each probe shells out to mutool for one page, loads the XML it prints into pugixml and turns the
 * matching nodes into plain structs. probe_lines reads the stext output; probe_paths and
 * probe_paint_order read the same trace output, once grouped by kind and once in document order. A
 * command that cannot start or exits non-zero, and output that does not parse, end in
 * std::runtime_error. Nothing is kept between calls, so probes may run in any order.
 */
#include "pdf_probe.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

namespace {

std::string run(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) throw std::runtime_error("cannot run " + cmd);
  std::string out;
  char buf[65536];
  // Reads the pipe to its end before pclose, so a child with more output than the pipe holds is
  // not left blocked.
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  if (pclose(p) != 0) throw std::runtime_error(cmd + " failed");
  return out;
}

std::vector<double> numbers(const char* text) {
  std::vector<double> v;
  std::istringstream in(text);
  // Extraction stops at the first token that is not a number, so callers check how many values
  // came back.
  for (double d; in >> d;) v.push_back(d);
  return v;
}

}  // namespace

bool have_mutool() {
  return std::system("mutool -v >/dev/null 2>&1") == 0;
}

std::string temp_pdf(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / "form26as_tools_tests";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

std::vector<ProbeLine> probe_lines(const std::string& path, int page) {
  const std::string xml =
      run("mutool draw -F stext -o - '" + path + "' " + std::to_string(page) + " 2>/dev/null");
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) throw std::runtime_error("unreadable stext output");
  std::vector<ProbeLine> lines;
  for (const pugi::xpath_node& n : doc.select_nodes("//line")) {
    ProbeLine l;
    for (const pugi::xpath_node& c : n.node().select_nodes(".//char"))
      l.text += c.node().attribute("c").value();
    const std::vector<double> b = numbers(n.node().attribute("bbox").value());
    // A missing or malformed bbox leaves the extent at its zero defaults.
    if (b.size() == 4) l.left = b[0], l.top = b[1], l.right = b[2], l.bottom = b[3];
    lines.push_back(std::move(l));
  }
  return lines;
}

std::vector<ProbePath> probe_paths(const std::string& path, int page) {
  const std::string xml =
      run("mutool draw -F trace -o - '" + path + "' " + std::to_string(page) + " 2>/dev/null");
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) throw std::runtime_error("unreadable trace output");
  std::vector<ProbePath> paths;
  // Two passes over the page: the result lists the fills before the strokes, not in painting
  // order.
  for (const char* kind : {"//fill_path", "//stroke_path"}) {
    for (const pugi::xpath_node& n : doc.select_nodes(kind)) {
      ProbePath p;
      // Index 2 is the first letter after the two slashes: 's' for stroke_path, 'f' for fill_path.
      p.stroked = kind[2] == 's';
      p.line_width = n.node().attribute("linewidth").as_double();
      bool first = true;
      for (pugi::xml_node step : n.node().children()) {
        if (!step.attribute("x")) continue;
        const double x = step.attribute("x").as_double(), y = step.attribute("y").as_double();
        // The first point seeds the extent; starting from the zero defaults would stretch it to
        // the origin.
        if (first) p.x0 = p.x1 = x, p.y0 = p.y1 = y;
        p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x), p.y0 = std::min(p.y0, y),
        p.y1 = std::max(p.y1, y);
        first = false;
      }
      if (!first) paths.push_back(p);
    }
  }
  return paths;
}

namespace {

void walk_paint(pugi::xml_node node, std::vector<PaintStep>& out) {
  for (pugi::xml_node n : node.children()) {
    const std::string name = n.name();
    if (name == "fill_path") {  // one step per subpath: a batched path holds many rectangles
      for (pugi::xml_node step : n.children()) {
        if (!step.attribute("x")) continue;
        const double x = step.attribute("x").as_double(), y = step.attribute("y").as_double();
        // A glyph has no extent to grow, so a fill point following one starts a new step even
        // without a moveto.
        if (std::string(step.name()) == "moveto" || out.empty() || out.back().glyph) {
          out.push_back({false, x, y, x, y});
          continue;
        }
        PaintStep& p = out.back();
        p.x0 = std::min(p.x0, x), p.x1 = std::max(p.x1, x), p.y0 = std::min(p.y0, y),
        p.y1 = std::max(p.y1, y);
      }
    } else if (name == "g") {
      const double x = n.attribute("x").as_double(), y = n.attribute("y").as_double();
      out.push_back({true, x, y, x, y});
    } else {
      // Other elements are only containers here: descending in place keeps the steps in document
      // order.
      walk_paint(n, out);
    }
  }
}

}  // namespace

std::vector<PaintStep> probe_paint_order(const std::string& path, int page) {
  const std::string xml =
      run("mutool draw -F trace -o - '" + path + "' " + std::to_string(page) + " 2>/dev/null");
  pugi::xml_document doc;
  if (!doc.load_string(xml.c_str())) throw std::runtime_error("unreadable trace output");
  std::vector<PaintStep> steps;
  walk_paint(doc, steps);
  return steps;
}
