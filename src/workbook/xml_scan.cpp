#include "workbook/xml_scan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace form26as {

namespace {

using Byte = unsigned char;

// A tag (or reference, or character) left unfinished at the end of a piece is kept until the
// next piece finishes it; one longer than this is not vouched for, so memory stays bounded.
constexpr std::size_t MAX_TOKEN = 64 * 1024;
constexpr std::size_t MAX_NAME = 256;
constexpr std::size_t MAX_DEPTH = 256;
constexpr std::size_t MAX_ATTRIBUTES = 32;

enum Place : std::uint8_t { before_root = 0, in_root = 1, after_root = 2 };

// Byte classes. PLAIN_TEXT: a byte that needs no look in element text (tab, line feed, carriage
// return and printable ASCII but '<', '&' and ']'); PLAIN_VALUE: the same in an attribute
// value, where ']' is plain and both quotes end the run; NAME_START and NAME: ASCII name bytes.
constexpr Byte PLAIN_TEXT = 1, PLAIN_VALUE = 2, NAME_START = 4, NAME = 8, SPACE = 16;

constexpr std::array<Byte, 256> make_classes() {
  std::array<Byte, 256> c{};
  for (int b = 0x20; b < 0x80; ++b) c[b] = PLAIN_TEXT | PLAIN_VALUE;
  for (int b : {'\t', '\n', '\r'}) c[b] = PLAIN_TEXT | PLAIN_VALUE | SPACE;
  c[' '] |= SPACE;
  c['<'] = 0;
  c['&'] = 0;
  c[']'] = PLAIN_VALUE;
  c['"'] = PLAIN_TEXT;
  c['\''] = PLAIN_TEXT;
  for (int b = 'a'; b <= 'z'; ++b) c[b] |= NAME_START | NAME;
  for (int b = 'A'; b <= 'Z'; ++b) c[b] |= NAME_START | NAME;
  for (int b : {'_', ':'}) c[b] |= NAME_START | NAME;
  for (int b = '0'; b <= '9'; ++b) c[b] |= NAME;
  for (int b : {'.', '-'}) c[b] |= NAME;
  return c;
}
constexpr std::array<Byte, 256> CLASSES = make_classes();

inline bool is(Byte b, Byte cls) {
  return (CLASSES[b] & cls) != 0;
}

// Skips the bytes of class cls from p, eight at a time while it can.
inline const Byte* skip(const Byte* p, const Byte* end, Byte cls) {
  while (end - p >= 8 && (CLASSES[p[0]] & CLASSES[p[1]] & CLASSES[p[2]] & CLASSES[p[3]] &
                          CLASSES[p[4]] & CLASSES[p[5]] & CLASSES[p[6]] & CLASSES[p[7]] & cls)) {
    p += 8;
  }
  while (p < end && is(*p, cls)) ++p;
  return p;
}

// A step's outcome: the byte after what it read, or null when it needs more bytes or the scan
// stopped vouching (scan.why_not then says so).
const Byte* stop(XmlScan& scan, const char* why) {
  scan.why_not = why;
  return nullptr;
}

bool xml_char(std::uint32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// One character of two to four bytes at p (*p >= 0x80).
const Byte* multibyte(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte b = *p;
  std::size_t n = 0;
  Byte low = 0x80, high = 0xBF;  // the second byte's range
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;   // overlong below
    if (b == 0xED) high = 0x9F;  // surrogates above
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;   // overlong below
    if (b == 0xF4) high = 0x8F;  // past U+10FFFF above
  } else {
    return stop(scan, "a byte that is not UTF-8");
  }
  if (static_cast<std::size_t>(end - p) < n) return nullptr;
  if (p[1] < low || p[1] > high) return stop(scan, "a byte that is not UTF-8");
  for (std::size_t i = 2; i < n; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return stop(scan, "a byte that is not UTF-8");
  }
  if (b == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return stop(scan, "U+FFFE or U+FFFF");
  return p + n;
}

bool starts(const Byte* p, const Byte* end, std::string_view word) {
  return static_cast<std::size_t>(end - p) >= word.size() &&
         std::memcmp(p, word.data(), word.size()) == 0;
}

// A reference at p (*p == '&'): one of the five predefined entities, or a character's number.
const Byte* reference(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte* q = p + 1;
  if (q == end) return nullptr;
  if (*q != '#') {
    const Byte* semicolon = q;
    while (semicolon < end && semicolon - q <= 4 && *semicolon != ';') ++semicolon;
    if (semicolon == end) return nullptr;
    const std::string_view name(reinterpret_cast<const char*>(q),
                                static_cast<std::size_t>(semicolon - q));
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") {
      return semicolon + 1;
    }
    return stop(scan, "an entity reference other than the predefined five");
  }
  ++q;
  if (q == end) return nullptr;
  const bool hex = *q == 'x';
  if (hex) ++q;
  std::uint32_t value = 0;
  const Byte* digits = q;
  for (; q < end && *q != ';'; ++q) {
    int digit = -1;
    if (*q >= '0' && *q <= '9') {
      digit = *q - '0';
    } else if (hex && (*q | 0x20) >= 'a' && (*q | 0x20) <= 'f') {
      digit = (*q | 0x20) - 'a' + 10;
    }
    if (digit < 0) return stop(scan, "a malformed character reference");
    value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return stop(scan, "a character reference past U+10FFFF");
  }
  if (q == end) return nullptr;
  if (q == digits) return stop(scan, "a malformed character reference");
  if (!xml_char(value)) return stop(scan, "a reference to a character XML does not allow");
  return q + 1;
}

// "]" at p in text: "]]>" may not appear there.
const Byte* bracket(XmlScan& scan, const Byte* p, const Byte* end) {
  if (end - p < 3) return nullptr;
  if (p[1] == ']' && p[2] == '>') return stop(scan, "\"]]>\" in text");
  return p + 1;
}

const Byte* spaces(const Byte* p, const Byte* end) {
  while (p < end && is(*p, SPACE)) ++p;
  return p;
}

// The declaration at the part's first byte: <?xml version="1.0" [encoding="UTF-8"]
// [standalone="yes|no"] ?>, with either quote.
const Byte* declaration(XmlScan& scan, const Byte* p, const Byte* end) {
  const Byte* close = p;
  for (;;) {
    close =
        static_cast<const Byte*>(std::memchr(close, '?', static_cast<std::size_t>(end - close)));
    if (!close || close + 1 == end) return nullptr;
    if (close[1] == '>') break;
    ++close;
  }
  const char* why = "a declaration other than version 1.0 in UTF-8";
  if (!starts(p, close, "<?xml")) return stop(scan, why);
  const Byte* q = p + 5;
  struct Pseudo {
    std::string_view name;
    std::array<std::string_view, 2> values;
    bool optional;
  };
  static constexpr std::array<Pseudo, 3> PSEUDO = {{{"version", {"1.0", "1.0"}, false},
                                                    {"encoding", {"UTF-8", "utf-8"}, true},
                                                    {"standalone", {"yes", "no"}, true}}};
  for (const Pseudo& pseudo : PSEUDO) {
    const Byte* name = spaces(q, close);
    if (name == q || !starts(name, close, pseudo.name)) {
      if (pseudo.optional) continue;
      return stop(scan, why);
    }
    const Byte* eq = spaces(name + pseudo.name.size(), close);
    if (eq == close || *eq != '=') return stop(scan, why);
    const Byte* quote = spaces(eq + 1, close);
    if (quote == close || (*quote != '"' && *quote != '\'')) return stop(scan, why);
    const Byte* value = quote + 1;
    const Byte* after = nullptr;
    for (std::string_view v : pseudo.values) {
      if (starts(value, close, v) && value + v.size() < close && value[v.size()] == *quote) {
        after = value + v.size() + 1;
      }
    }
    if (!after) return stop(scan, why);
    q = after;
  }
  if (spaces(q, close) != close) return stop(scan, why);
  return close + 2;
}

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

// A start or empty-element tag at p (*p == '<').
const Byte* start_tag(XmlScan& scan, const Byte* p, const Byte* end) {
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
