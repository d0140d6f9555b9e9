#include "workbook/row_xml.h"

#include <charconv>

namespace form26as {

namespace {

void append_int(std::string& out, int n) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

// The opening of a cell up to its type: `<c r="A1"` and ` s="3"` when the style has an index.
void open_cell(std::string& out, std::string_view ref, int style) {
  out += "<c r=\"";
  out += ref;
  out += '"';
  if (style != 0) {
    out += " s=\"";
    append_int(out, style);
    out += '"';
  }
}

// The control characters the library writes as "_xHHHH_": below U+0020 but tab and line feed
// (NUL never reaches it).
bool escaped_control(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n';
}

// The whitespace that makes the library keep a text's spaces: C's isspace, less the vertical tab,
// form feed and carriage return, which the escaping above has turned into "_x000B_" and so on.
bool kept_space(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n';
}

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::size_t plain = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte > '>') continue;  // the common case: nothing below '?' but what is checked next
    const char* entity = nullptr;
    if (byte == '&') {
      entity = "&amp;";
    } else if (byte == '<') {
      entity = "&lt;";
    } else if (byte == '>') {
      entity = "&gt;";
    } else if (!escaped_control(byte)) {
      continue;
    }
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    if (entity) {
      out += entity;
    } else {
      const char code[] = {'_', 'x', '0', '0', HEX[byte >> 4], HEX[byte & 0xF], '_'};
      out.append(code, sizeof code);
    }
  }
  out.append(text.data() + plain, text.size() - plain);
}

}  // namespace

void append_row_start(std::string& out, int row) {
  out += "<row r=\"";
  append_int(out, row);
  out += "\">";
}

void append_row_end(std::string& out) {
  out += "</row>";
}

void append_text_cell(std::string& out, std::string_view ref, int style, std::string_view text) {
  open_cell(out, ref, style);
  // Escaping keeps the first and last bytes unless it changes them into something that is not
  // whitespace, so the original bytes decide.
  const bool preserve = kept_space(static_cast<unsigned char>(text.front())) ||
                        kept_space(static_cast<unsigned char>(text.back()));
  out += preserve ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
  append_escaped(out, text);
  out += "</t></is></c>";
}

void append_number_cell(std::string& out, std::string_view ref, int style, double x) {
  open_cell(out, ref, style);
  out += "><v>";
  // The standard defines this conversion as printf's "%.16g" in the C locale; the library prints
  // "%.16G", which differs only in the exponent's letter.
  char buf[40];
  char* const end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 16).ptr;
  for (char* p = buf; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  out.append(buf, end);
  out += "</v></c>";
}

void append_shared_cell(std::string& out, std::string_view ref, int style, std::uint32_t index) {
  open_cell(out, ref, style);
  out += " t=\"s\"><v>";
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, index).ptr;
  out.append(buf, end);
  out += "</v></c>";
}

void append_blank_cell(std::string& out, std::string_view ref, int style) {
  open_cell(out, ref, style);
  out += "/>";
}

}  // namespace form26as
