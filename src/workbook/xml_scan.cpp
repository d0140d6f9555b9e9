#include "workbook/xml_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "workbook/xml_tokens.h"

namespace form26as {

namespace {

using namespace xml;

// A tag (or reference, or character) left unfinished at the end of a piece is kept until the
// next piece finishes it; one longer than this is not vouched for, so memory stays bounded.
constexpr std::size_t MAX_TOKEN = 64 * 1024;
constexpr std::size_t MAX_NAME = 256;
constexpr std::size_t MAX_DEPTH = 256;
constexpr std::size_t MAX_ATTRIBUTES = 32;

enum Place : std::uint8_t { before_root = 0, in_root = 1, after_root = 2 };

// A name at p: its end, or p when there is none.
const Byte* name_end(const Byte* p, const Byte* end) {
  if (p == end || !is(*p, NAME_START)) return p;
  return skip(p + 1, end, NAME);
}

// An attribute's value from its opening quote at p.
const Byte* value(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte quote = *p++;
  for (;;) {
    p = skip(p, end, PLAIN_VALUE);
    if (p == end) return nullptr;
    const Byte b = *p;
    if (b == quote) return p + 1;
    if (b == '"' || b == '\'') {
      ++p;
    } else if (b == '&') {
      p = reference(scan, p, end);
    } else if (b >= 0x80) {
      p = multibyte(scan, p, end);
    } else if (b == '<') {
      return stop(scan, "'<' in an attribute value");
    } else {
      return stop(scan, "a control character");
    }
    if (!p) return nullptr;
  }
}

// Whether b is an ASCII letter or digit.
bool alnum(Byte b) {
  return static_cast<Byte>((b | 0x20) - 'a') < 26 || static_cast<Byte>(b - '0') < 10;
}

// The library's cell tag inside the root, read in one pass: "<c r=\"A1\"", then optionally
// " s=\"3\"" and " t=\"s\"", each value letters and digits, then ">" or "/>". Most of a long
// sheet's tags are such, and the general reading below spent most of the scan's time on them.
// Gives the byte after the tag, or p when the tag is anything else or not all here (the general
// reading then takes it, and says the same of it as of any tag).
const Byte* cell_tag(XmlScan& scan, const Byte* p, const Byte* end) {
  static constexpr Byte NAMES[] = {'r', 's', 't'};
  const Byte* q = p + 2;
  std::size_t next = 0;  // the attribute names still allowed, in order, from NAMES[next]
  for (;;) {
    if (end - q < 2) return p;
    if (q[0] == '>' || (q[0] == '/' && q[1] == '>')) break;
    if (q[0] != ' ' || end - q < 5) return p;
    while (next < 3 && NAMES[next] != q[1]) ++next;
    if (next == 3 || q[2] != '=' || q[3] != '"') return p;
    ++next;
    q += 4;
    const Byte* value = q;
    while (q < end && alnum(*q)) ++q;
    if (q == end || *q != '"' || q == value) return p;
    ++q;
  }
  if (next == 0) return p;  // no attribute: the general reading is quick enough
  if (q[0] == '/') return q + 2;
  if (scan.open.size() == MAX_DEPTH) return p;
  scan.open.push_back(static_cast<std::uint32_t>(scan.open_names.size()));
  scan.open_names.push_back('c');
  return q + 1;
}

// A start or empty-element tag at p (*p == '<').
const Byte* start_tag(XmlScan& scan, const Byte* p, const Byte* end) {
  if (end - p > 2 && scan.place == in_root) {
    if (p[1] == 'c' && p[2] == ' ') {
      const Byte* after = cell_tag(scan, p, end);
      if (after != p) return after;
    } else if (p[2] == '>' && is(p[1], NAME_START) && scan.open.size() < MAX_DEPTH) {
      // A one-letter element without attributes, as a cell's <v>.
      scan.open.push_back(static_cast<std::uint32_t>(scan.open_names.size()));
      scan.open_names.push_back(static_cast<char>(p[1]));
      return p + 3;
    }
  }
  const Byte* name = p + 1;
  const Byte* q = name_end(name, end);
  if (q == end) return nullptr;
  if (q == name) return stop(scan, "a tag without a name");
  const auto length = static_cast<std::size_t>(q - name);
  if (length > MAX_NAME) return stop(scan, "a long name");
  // The tag's attribute names so far, left uninitialised: zeroing them cost a third of the
  // tag's time.
  const Byte* names[MAX_ATTRIBUTES];
  std::size_t lengths[MAX_ATTRIBUTES];
  std::size_t count = 0;
  for (;;) {
    const Byte* after_space = spaces(q, end);
    if (after_space == end) return nullptr;
    const bool spaced = after_space != q;
    q = after_space;
    bool empty = false;
    if (*q == '/') {
      if (q + 1 == end) return nullptr;
      if (q[1] != '>') return stop(scan, "'/' in a tag");
      empty = true;
      ++q;
    }
    if (*q == '>') {
      if (scan.place == before_root) scan.place = empty ? after_root : in_root;
      if (!empty) {
        if (scan.open.size() == MAX_DEPTH) return stop(scan, "elements nested too deep");
        scan.open.push_back(static_cast<std::uint32_t>(scan.open_names.size()));
        scan.open_names.append(reinterpret_cast<const char*>(name), length);
      }
      return q + 1;
    }
    const Byte* attribute = q;
    q = name_end(attribute, end);
    if (q == end) return nullptr;
    if (q == attribute || !spaced) return stop(scan, "a malformed tag");
    const auto this_length = static_cast<std::size_t>(q - attribute);
    if (count == MAX_ATTRIBUTES) return stop(scan, "many attributes in a tag");
    for (std::size_t i = 0; i < count; ++i) {
      if (lengths[i] == this_length && std::memcmp(names[i], attribute, this_length) == 0) {
        return stop(scan, "an attribute twice in a tag");
      }
    }
    names[count] = attribute;
    lengths[count++] = this_length;
    q = spaces(q, end);
    if (q == end) return nullptr;
    if (*q != '=') return stop(scan, "a malformed attribute");
    q = spaces(q + 1, end);
    if (q == end) return nullptr;
    if (*q != '"' && *q != '\'') return stop(scan, "an attribute value without quotes");
    q = value(scan, q, end);
    if (!q) return nullptr;
  }
}

// Whether open is the name from name to its end. Names are short: a loop beats memcmp's call.
bool same_name(std::string_view open, const Byte* name, const Byte* end) {
  if (open.size() != static_cast<std::size_t>(end - name)) return false;
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (static_cast<Byte>(open[i]) != name[i]) return false;
  }
  return true;
}

// An end tag at p (p[0..1] == "</").
const Byte* end_tag(XmlScan& scan, const Byte* p, const Byte* end) {
  // A one-letter name that closes the element last opened, as a cell's </v> and </c>.
  if (end - p > 3 && p[3] == '>' && !scan.open.empty() &&
      scan.open.back() + 1 == scan.open_names.size() &&
      static_cast<Byte>(scan.open_names.back()) == p[2]) {
    scan.open_names.pop_back();
    scan.open.pop_back();
    if (scan.open.empty()) scan.place = after_root;
    return p + 4;
  }
  const Byte* name = p + 2;
  const Byte* q = name_end(name, end);
  if (q == end) return nullptr;
  const Byte* close = spaces(q, end);
  if (close == end) return nullptr;
  if (q == name || *close != '>') return stop(scan, "a malformed end tag");
  if (scan.open.empty()) return stop(scan, "an end tag with no element open");
  if (!same_name(std::string_view(scan.open_names).substr(scan.open.back()), name, q)) {
    return stop(scan, "an end tag that does not match its start tag");
  }
  scan.open_names.resize(scan.open.back());
  scan.open.pop_back();
  if (scan.open.empty()) scan.place = after_root;
  return close + 1;
}

// Markup at p (*p == '<'); at_start: p is the part's first byte.
const Byte* markup(XmlScan& scan, const Byte* p, const Byte* end, bool at_start) {
  if (end - p < 2) return nullptr;
  switch (p[1]) {
    case '/':
      return end_tag(scan, p, end);
    case '?':
      return at_start ? declaration(scan, p, end) : stop(scan, "a processing instruction");
    case '!':
      return stop(scan, "a comment, CDATA section or DOCTYPE");
    default:
      return start_tag(scan, p, end);
  }
}

// Scans whole tokens from begin; gives how many bytes they take. The rest, if any, is an
// unfinished token (or the scan stopped vouching).
std::size_t scan_tokens(XmlScan& scan, const Byte* begin, const Byte* end) {
  const Byte* p = begin;
  while (p < end) {
    const Byte* next = nullptr;
    if (scan.place == in_root) {
      p = skip(p, end, PLAIN_TEXT);
      if (p == end) break;
      const Byte b = *p;
      if (b == '<') {
        next = markup(scan, p, end, false);
      } else if (b == '&') {
        next = reference(scan, p, end);
      } else if (b == ']') {
        next = bracket(scan, p, end);
      } else if (b >= 0x80) {
        next = multibyte(scan, p, end);
      } else {
        next = stop(scan, "a control character");
      }
    } else {
      p = spaces(p, end);
      if (p == end) break;
      if (*p != '<') {
        next = stop(scan, "text outside the root element");
      } else if (scan.place == after_root) {
        next = stop(scan, "markup after the root element");
      } else {
        next = markup(scan, p, end, scan.consumed == 0 && p == begin);
      }
    }
    if (!next) break;
    // The same limit whether the token came whole or over several pieces.
    if (static_cast<std::size_t>(next - p) > MAX_TOKEN) {
      scan.why_not = "a long tag";
      break;
    }
    p = next;
  }
  return static_cast<std::size_t>(p - begin);
}

const Byte* bytes(const char* p) {
  return reinterpret_cast<const Byte*>(p);
}

}  // namespace

void scan_xml(XmlScan& scan, const char* data, std::size_t size) {
  while (size > 0 && !scan.why_not) {
    if (scan.carry.empty()) {
      const std::size_t used = scan_tokens(scan, bytes(data), bytes(data) + size);
      scan.consumed += used;
      if (scan.why_not) return;
      if (size - used > MAX_TOKEN) {
        scan.why_not = "a long tag";
        return;
      }
      scan.carry.assign(data + used, size - used);
      return;
    }
    // Finish the unfinished token: give it at least as many bytes again as it has, so that a
    // long tag fed a byte at a time is not scanned again for every byte.
    const std::size_t had = scan.carry.size();
    const std::size_t take = std::min(size, std::max<std::size_t>(had, 256));
    scan.carry.append(data, take);
    const bool tag = scan.carry[0] == '<';
    if (tag && !std::memchr(data, '>', take)) {
      if (scan.carry.size() > MAX_TOKEN) scan.why_not = "a long tag";
    } else {
      const std::size_t used =
          scan_tokens(scan, bytes(scan.carry.data()), bytes(scan.carry.data()) + had + take);
      scan.consumed += used;
      if (scan.why_not) return;
      if (used >= had) {
        // Done with the old bytes: go on from the piece itself.
        scan.carry.clear();
        data += used - had;
        size -= used - had;
        continue;
      }
      scan.carry.erase(0, used);
      if (scan.carry.size() > MAX_TOKEN) scan.why_not = "a long tag";
    }
    data += take;
    size -= take;
  }
}

bool vouch_xml(XmlScan& scan) {
  if (!scan.why_not && !scan.carry.empty()) scan.why_not = "the document ends early";
  if (!scan.why_not && scan.place != after_root) {
    scan.why_not = scan.place == before_root ? "no root element" : "the document ends early";
  }
  return !scan.why_not;
}

}  // namespace form26as

namespace form26as {

namespace {
constexpr std::string_view ROWS_PLACE = "<worksheet><sheetData>";

const XmlScan& rows_place() {
  static const XmlScan PLACE = [] {
    XmlScan scan;
    scan_xml(scan, ROWS_PLACE.data(), ROWS_PLACE.size());
    return scan;
  }();
  return PLACE;
}
}  // namespace

XmlScan start_rows_scan() {
  return rows_place();
}

bool at_rows_place(const XmlScan& scan) {
  const XmlScan& place = rows_place();
  return !scan.why_not && scan.carry.empty() && scan.place == place.place &&
         scan.open_names == place.open_names && scan.open == place.open;
}

}  // namespace form26as
