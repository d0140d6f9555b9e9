/*
 * Reads a written .xlsx file back into plain values that tests can compare. libzip gives the bytes
 * of each part and pugixml parses them; the small helpers then turn XML nodes into colours, texts
 * and borders. The loading order in read_xlsx matters: shared strings and styles come first
 * because cells refer to them by index, relationships come before the sheets they locate, and
 * print titles come last because they name a sheet by position. The raw readers skip all this and
 * return the bytes of one part or of the whole archive. A file that cannot be opened throws,
 * except in read_parts, which returns an empty list.
 */
#include "support/xlsx_reader.h"

#include <zip.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>
#include <stdexcept>

#include "text/text.h"

namespace form26as::xlsx {

namespace {

using ZipPtr = std::unique_ptr<zip_t, int (*)(zip_t*)>;

// An entry that is absent or cannot be opened gives nullopt, so callers can treat a part as
// optional. One that opens but yields fewer bytes than its recorded size throws instead, since a
// truncated part must not pass for a missing one.
std::optional<std::string> read_entry(zip_t* zip, const std::string& name) {
  zip_stat_t st;
  if (zip_stat(zip, name.c_str(), 0, &st) != 0) return std::nullopt;
  zip_file_t* f = zip_fopen(zip, name.c_str(), 0);
  if (!f) return std::nullopt;
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_int64_t got = zip_fread(f, data.data(), st.size);
  zip_fclose(f);
  if (got < 0 || static_cast<zip_uint64_t>(got) != st.size)
    throw std::runtime_error("short read of " + name);
  return data;
}

// For parts the workbook cannot do without. pugixml keeps its own copy of the buffer, so the
// document outlives data.
pugi::xml_document parse(zip_t* zip, const std::string& name) {
  auto data = read_entry(zip, name);
  if (!data) throw std::runtime_error("missing part " + name);
  pugi::xml_document doc;
  if (!doc.load_buffer(data->data(), data->size())) throw std::runtime_error("bad XML in " + name);
  return doc;
}

// Drops the alpha pair from an eight-digit colour: FF1F4E78 becomes 1F4E78. A missing node or one
// without an rgb attribute, such as a theme colour, gives an empty string.
std::string rgb_of(const pugi::xml_node& colour) {
  std::string argb = colour.attribute("rgb").as_string();
  if (argb.size() == 8) return argb.substr(2);
  return argb;
}

// Built-in formats are referred to by number alone and have no entry in the styles part. An id
// missing from this table comes back as a label like builtin:14, so a failed comparison shows
// which one it was.
std::string builtin_numfmt(int id) {
  static const std::map<int, std::string> BUILTIN = {{0, "General"}, {1, "0"},        {2, "0.00"},
                                                     {3, "#,##0"},   {4, "#,##0.00"}, {9, "0%"},
                                                     {10, "0.00%"},  {49, "@"}};
  auto it = BUILTIN.find(id);
  return it == BUILTIN.end() ? "builtin:" + std::to_string(id) : it->second;
}

Side side_of(const pugi::xml_node& node) {
  return Side{node.attribute("style").as_string(), rgb_of(node.child("color"))};
}

std::string text_of(const pugi::xml_node& node) {
  // All <t> under the node, not those of phonetic runs.
  std::string out;
  // Plain text sits in a direct t child and rich text in the t of each r run. Only these two names
  // are looked at, which is what leaves phonetic runs out.
  for (pugi::xml_node child : node.children()) {
    std::string name = child.name();
    if (name == "t") out += child.text().get();
    if (name == "r") out += child.child("t").text().get();
  }
  return decode_escapes(out);
}

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The code unit of "_xHHHH_" at i, or -1.
int escape_at(const std::string& s, std::size_t i) {
  // An escape is exactly seven characters long. The length test comes first so that the later
  // indexing stays in range, and it also lets a caller ask at the very end of the text.
  if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return -1;
  int v = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    int h = hex_value(s[k]);
    if (h < 0) return -1;
    // Four hex digits give 0 to 65535, so -1 cannot be mistaken for a code unit. For _x000A_ the
    // value goes 0, 0, 0, 10.
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

bool Border::thin_all(const std::string& colour) const {
  for (const Side* s : {&left, &right, &top, &bottom}) {
    if (s->style != "thin" || s->colour != colour) return false;
  }
  return true;
}

// Looks at the styles only, because a side that has a colour but no style draws no line.
bool Border::none() const {
  return left.style.empty() && right.style.empty() && top.style.empty() && bottom.style.empty();
}

// A null pointer means the sheet has no such cell element. A cell that is merely styled is found,
// with the blank kind.
const Cell* Sheet::at(int row, int col) const {
  auto it = cells.find({row, col});
  return it == cells.end() ? nullptr : &it->second;
}

const Cell* Sheet::at(const std::string& ref) const {
  auto [row, col] = parse_ref(ref);
  return at(row, col);
}

// Keys are row and column pairs ordered by row first, so the last key holds the greatest row. Rows
// that only set a height do not count, and an empty sheet gives 0.
int Sheet::last_row() const {
  return cells.empty() ? 0 : cells.rbegin()->first.first;
}

std::vector<std::string> Workbook::names() const {
  std::vector<std::string> out;
  for (const auto& s : sheets) out.push_back(s.name);
  return out;
}

const Sheet& Workbook::sheet(const std::string& name) const {
  for (const auto& s : sheets) {
    if (s.name == name) return s;
  }
  throw std::out_of_range("no sheet " + name);
}

bool Workbook::has(const std::string& name) const {
  for (const auto& s : sheets) {
    if (s.name == name) return true;
  }
  return false;
}

// Letters are read as base 26 with A as 1: AB12 gives column 1 * 26 + 2 = 28 and row 12. The pair
// is row first. For a range such as A1:B2 the number ends at the colon, so the first cell is
// returned.
std::pair<int, int> parse_ref(const std::string& ref) {
  int col = 0;
  std::size_t i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') col = col * 26 + (ref[i++] - 'A' + 1);
  return {std::atoi(ref.c_str() + i), col};
}

// For example, 10.7109375 stored gives 9.9967 before rounding and 10 after. Two decimals are
// enough to absorb the truncation, which loses less than 0.004.
double shown_width(double stored) {
  // Stored widths carry the cell padding of a 7-pixel digit: w + 5/7, truncated to 1/256.
  return std::round((stored * 7.0 - 5.0) / 7.0 * 100.0) / 100.0;
}

// One pass from left to right, never rescanning what it has produced. That is how an escaped
// underscore protects literal text: _x005F_x000A_ yields an underscore, the rest no longer matches
// an escape, and the result is the text _x000A_ rather than a line feed.
std::string decode_escapes(const std::string& stored) {
  std::string out;
  for (std::size_t i = 0; i < stored.size();) {
    int unit = escape_at(stored, i);
    if (unit < 0) {
      out.push_back(stored[i++]);
      continue;
    }
    i += 7;
    unsigned c = static_cast<unsigned>(unit);
    // Characters beyond 16 bits are stored as two escapes, a high and a low surrogate. D83D
    // followed by DE00 gives 10000 + F400 + 200 = 1F600 in hex. The second escape is consumed only
    // when it really is a low half; otherwise the loop handles it on its own.
    if (c >= 0xD800 && c <= 0xDBFF) {
      int low = escape_at(stored, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<unsigned>(low) - 0xDC00);
        i += 7;
      }
    }
    append_utf8(out, c);
  }
  return out;
}

std::string read_part(const std::string& path, const std::string& name) {
  int err = 0;
  // The pointer closes the archive on every way out, including the throws below, and does nothing
  // when opening failed.
  ZipPtr zip(zip_open(path.c_str(), ZIP_RDONLY, &err), zip_close);
  if (!zip) throw std::runtime_error("cannot open " + path + " as a zip file");
  auto data = read_entry(zip.get(), name);
  if (!data) throw std::runtime_error("missing part " + name);
  return std::move(*data);
}

// Lists the entries in archive order with their contents, so two files can be compared part by
// part. An entry that cannot be read in full keeps its name and gets a fixed word as its contents,
// and the walk goes on.
std::vector<std::pair<std::string, std::string>> read_parts(const std::string& path) {
  std::vector<std::pair<std::string, std::string>> out;
  int err = 0;
  ZipPtr zip(zip_open(path.c_str(), ZIP_RDONLY, &err), zip_close);
  if (!zip) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
    zip_stat_t st;
    zip_stat_index(zip.get(), static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* file = zip_fopen_index(zip.get(), static_cast<zip_uint64_t>(i), 0);
    // A failed open is given -1, which never equals a size, so it takes the same path as a short
    // read.
    const zip_int64_t n = file ? zip_fread(file, bytes.data(), bytes.size()) : -1;
    if (file) zip_fclose(file);
    if (n != static_cast<zip_int64_t>(bytes.size())) bytes = "unreadable";
    out.emplace_back(st.name, std::move(bytes));
  }
  return out;
}

Workbook read_xlsx(const std::string& path) {
  int err = 0;
  ZipPtr zip(zip_open(path.c_str(), ZIP_RDONLY, &err), zip_close);
  if (!zip) throw std::runtime_error("cannot open " + path + " as a zip file");

  std::vector<std::string> shared;
  // This part is optional: a workbook without text, or with inline text only, may have none. The
  // order of the entries is kept because cells refer to them by position.
  if (auto data = read_entry(zip.get(), "xl/sharedStrings.xml")) {
    pugi::xml_document doc;
    doc.load_buffer(data->data(), data->size());
    for (pugi::xml_node si : doc.child("sst").children("si")) shared.push_back(text_of(si));
  }

  // Styles.
  std::vector<Style> xfs;
  {
    pugi::xml_document doc = parse(zip.get(), "xl/styles.xml");
    pugi::xml_node root = doc.child("styleSheet");
    std::map<int, std::string> numfmts;
    for (pugi::xml_node n : root.child("numFmts").children("numFmt")) {
      numfmts[n.attribute("numFmtId").as_int()] = n.attribute("formatCode").as_string();
    }
    std::vector<Font> fonts;
    for (pugi::xml_node f : root.child("fonts").children("font")) {
      Font font;
      font.name = f.child("name").attribute("val").as_string();
      pugi::xml_node b = f.child("b");
      // The bare element means bold, hence the default of 1; only an explicit 0 turns it off.
      // Underline below works alike, with none as its off value.
      font.bold = b && std::string(b.attribute("val").as_string("1")) != "0";
      font.colour = rgb_of(f.child("color"));
      const pugi::xml_node u = f.child("u");
      font.underline = u && std::string(u.attribute("val").as_string("single")) != "none";
      font.size = f.child("sz").attribute("val").as_double(0);
      fonts.push_back(font);
    }
    std::vector<Fill> fills;
    for (pugi::xml_node f : root.child("fills").children("fill")) {
      pugi::xml_node p = f.child("patternFill");
      fills.push_back(
          Fill{p.attribute("patternType").as_string("none"), rgb_of(p.child("fgColor"))});
    }
    std::vector<Border> borders;
    for (pugi::xml_node b : root.child("borders").children("border")) {
      borders.push_back(Border{side_of(b.child("left")), side_of(b.child("right")),
                               side_of(b.child("top")), side_of(b.child("bottom"))});
    }
    for (pugi::xml_node xf : root.child("cellXfs").children("xf")) {
      Style s;
      // Gives a default value for an index outside the list, so a style that points nowhere reads
      // as unstyled. An absent attribute becomes 0 and picks the first entry.
      auto pick = [](const auto& list, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < list.size()
                   ? list[static_cast<std::size_t>(i)]
                   : typename std::decay_t<decltype(list)>::value_type{};
      };
      s.font = pick(fonts, xf.attribute("fontId").as_int());
      s.fill = pick(fills, xf.attribute("fillId").as_int());
      s.border = pick(borders, xf.attribute("borderId").as_int());
      int id = xf.attribute("numFmtId").as_int();
      // Formats defined in the file are looked up before the built-in table. The count test also
      // keeps the map from gaining an empty entry.
      s.numfmt = numfmts.count(id) ? numfmts[id] : builtin_numfmt(id);
      pugi::xml_node a = xf.child("alignment");
      s.horizontal = a.attribute("horizontal").as_string();
      s.vertical = a.attribute("vertical").as_string();
      s.wrap = a.attribute("wrapText").as_bool();
      xfs.push_back(s);
    }
  }

  // Sheets in workbook order, through the relationships.
  std::map<std::string, std::string> targets;
  {
    pugi::xml_document rels = parse(zip.get(), "xl/_rels/workbook.xml.rels");
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
      std::string target = r.attribute("Target").as_string();
      // Zip entry names have no leading slash, so an absolute target just loses it. A relative one
      // starts from the workbook's folder: worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
      if (!target.empty() && target[0] == '/')
        target = target.substr(1);
      else
        target = "xl/" + target;
      targets[r.attribute("Id").as_string()] = target;
    }
  }
  Workbook book;
  pugi::xml_document wb = parse(zip.get(), "xl/workbook.xml");
  for (pugi::xml_node s : wb.child("workbook").child("sheets").children("sheet")) {
    Sheet sheet;
    sheet.name = s.attribute("name").as_string();
    pugi::xml_document doc = parse(zip.get(), targets.at(s.attribute("r:id").as_string()));
    pugi::xml_node ws = doc.child("worksheet");

    pugi::xml_node view = ws.child("sheetViews").child("sheetView");
    sheet.gridlines = view.attribute("showGridLines").as_bool(true);
    pugi::xml_node pane = view.child("pane");
    std::string state = pane.attribute("state").as_string();
    // A pane that is split but not frozen is ignored, leaving frozen empty. The value kept is the
    // first cell that scrolls, A2 when one row is frozen.
    if (pane && (state == "frozen" || state == "frozenSplit"))
      sheet.frozen = pane.attribute("topLeftCell").as_string();

    for (pugi::xml_node c : ws.child("cols").children("col")) {
      // One col element can cover a run of columns, both ends included: min 2 and max 4 fill
      // columns 2, 3 and 4. The widths stay as stored; shown_width converts them.
      for (int i = c.attribute("min").as_int(); i <= c.attribute("max").as_int(); ++i) {
        sheet.widths[i] = c.attribute("width").as_double();
      }
    }
    for (pugi::xml_node row : ws.child("sheetData").children("row")) {
      int r = row.attribute("r").as_int();
      if (row.attribute("ht")) sheet.heights[r] = row.attribute("ht").as_double();
      for (pugi::xml_node c : row.children("c")) {
        Cell cell;
        std::tie(cell.row, cell.col) = parse_ref(c.attribute("r").as_string());
        std::size_t xf = c.attribute("s").as_uint(0);
        if (xf < xfs.size()) cell.style = xfs[xf];
        std::string type = c.attribute("t").as_string("n");
        // The file stores formulas without the equals sign. The kind still comes from the cached
        // result below, so a formula saved without one is a blank cell with a formula.
        if (pugi::xml_node f = c.child("f")) cell.formula = std::string("=") + f.text().get();
        pugi::xml_node v = c.child("v");
        // Inline text lives in an is element and has no v, so this test must come before the one
        // that takes a missing v for a blank cell.
        if (type == "inlineStr") {
          cell.kind = Kind::text;
          cell.text = text_of(c.child("is"));
        } else if (!v) {
          cell.kind = Kind::blank;
        } else if (type == "s") {
          cell.kind = Kind::text;
          cell.text = shared.at(static_cast<std::size_t>(v.text().as_int()));
        } else if (type == "str") {
          cell.kind = Kind::text;
          cell.text = decode_escapes(v.text().get());
        } else if (type == "b") {
          cell.kind = Kind::boolean;
          cell.number = v.text().as_double();
        } else if (type == "e") {
          cell.kind = Kind::error;
          cell.text = v.text().get();
        } else {
          // Cells without a type land here, since n is the default.
          cell.kind = Kind::number;
          cell.number = v.text().as_double();
        }
        sheet.cells[{cell.row, cell.col}] = std::move(cell);
      }
    }
    // Links: an external one's target from the sheet's own relationships, an internal one's
    // location.
    if (pugi::xml_node links = ws.child("hyperlinks")) {
      const std::string part = targets.at(s.attribute("r:id").as_string());
      const std::size_t slash = part.rfind('/');
      const std::string rels_name =
          part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
      std::map<std::string, std::string> external;
      // A sheet whose links are all internal may have no relationships part, and parse would throw
      // on a missing one.
      if (read_entry(zip.get(), rels_name)) {
        pugi::xml_document rels = parse(zip.get(), rels_name);
        for (pugi::xml_node r : rels.child("Relationships").children("Relationship"))
          external[r.attribute("Id").as_string()] = r.attribute("Target").as_string();
      }
      for (pugi::xml_node h : links.children("hyperlink")) {
        const std::string id = h.attribute("r:id").as_string();
        // Internal links are told apart by their leading # sign. An external id that the
        // relationships do not list gives an empty target. A link over a range is filed under its
        // first cell.
        sheet.links[parse_ref(h.attribute("ref").as_string())] =
            id.empty() ? std::string("#") + h.attribute("location").as_string() : external[id];
      }
    }
    for (pugi::xml_node m : ws.child("mergeCells").children("mergeCell"))
      sheet.merges.push_back(m.attribute("ref").as_string());
    if (pugi::xml_node af = ws.child("autoFilter"))
      sheet.autofilter = af.attribute("ref").as_string();

    pugi::xml_node setup = ws.child("pageSetup");
    sheet.page.orientation = setup.attribute("orientation").as_string();
    // Absent settings read as 1, the format's own defaults for paper size and for pages wide and
    // tall. Whether fitting applies at all is a separate flag under sheetPr, read below.
    sheet.page.paper_size = setup.attribute("paperSize").as_int(1);
    sheet.page.fit_to_width = setup.attribute("fitToWidth").as_int(1);
    sheet.page.fit_to_height = setup.attribute("fitToHeight").as_int(1);
    sheet.page.fit_to_page =
        ws.child("sheetPr").child("pageSetUpPr").attribute("fitToPage").as_bool();
    sheet.page.odd_footer = ws.child("headerFooter").child("oddFooter").text().get();
    book.sheets.push_back(std::move(sheet));
  }
  // A sheet's print titles are a defined name local to it, by its position in the workbook.
  for (pugi::xml_node n : wb.child("workbook").child("definedNames").children("definedName")) {
    if (std::string(n.attribute("name").as_string()) != "_xlnm.Print_Titles") continue;
    // A name without a sheet id gets the number of sheets as its index, which the bounds test
    // below then rejects, so a workbook-wide name is assigned to no sheet.
    const std::size_t at =
        n.attribute("localSheetId").as_uint(static_cast<unsigned>(book.sheets.size()));
    if (at < book.sheets.size()) book.sheets[at].page.print_titles = n.text().get();
  }
  return book;
}

}  // namespace form26as::xlsx
