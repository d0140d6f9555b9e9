/*
 * Turns the Outcome of one statement into the text people read or the JSON object scripts read.
 * text_report needs a successful conversion, while json_report also writes failed ones. The JSON
 * is put together by hand, so its validity rests on each text passing through json_string and each
 * double through json_number. Both reports hand a reconciliation to recon_report.cpp, which uses
 * json_string from here in turn.
 */
#include "cli/report.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/recon_report.h"
#include "conversion/inr.h"
#include "conversion/texts.h"
#include "statement/details.h"
#include "text/text.h"

namespace form26as::cli {
namespace {

// Follows the same rule as pad in recon_report.cpp, whose lines text_report places among its own:
// width in code points, and longer text left uncut.
std::string pad(const std::string& text, std::size_t width, bool right = false) {
  std::size_t n = code_points(text);
  if (n >= width) return text;
  std::string spaces(width - n, ' ');
  return right ? spaces + text : text + spaces;
}

// Parties is either a count or a text; with any other alternative std::get would throw.
std::string parties_text(const SummaryRow& row) {
  if (const auto* n = std::get_if<std::int64_t>(&row.parties)) return std::to_string(*n);
  return std::get<std::string>(row.parties);
}

}  // namespace

// Works in two passes: the first makes the text valid UTF-8, the second escapes it. After the
// first pass the second can go byte by byte, because the bytes of a multi-byte character are all
// 0x80 or above and never look like a quote, a backslash or a control character.
std::string json_string(const std::string& raw) {
  // JSON holds only valid UTF-8: a malformed byte (a file name in another encoding) becomes U+FFFD.
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const std::size_t start = i;
    // Moves i past what it read; the loop has no other step.
    const char32_t c = next_code_point(raw, i);
    // U+FFFD can also stand in the text itself, as the three bytes EF BF BD; that one is copied
    // like any other character, and only a malformed sequence is replaced.
    if (c == U'\uFFFD' && !(i - start == 3 && raw.compare(start, 3, "\xEF\xBF\xBD") == 0)) {
      append_utf8(text, c);
    } else {
      text.append(raw, start, i - start);
    }
  }
  std::string out = "\"";
  // The bytes must be unsigned: as signed chars, those above 0x7F would be negative, pass the test
  // c < 0x20 and come out as escapes.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out + "\"";
}

// JSON has no NaN or infinity, so they become null. to_chars writes the shortest digits that read
// back as the same double and ignores the locale, so the decimal sign is always a point.
std::string json_number(double value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  // to_chars adds no closing zero; the string must be taken from buf up to end.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "null";
}

// The outcome must hold a result, since it is dereferenced without a test; a failed conversion
// must not be passed in.
std::string text_report(const Outcome& outcome) {
  const ConversionResult& r = *outcome.result;
  std::string out = outcome.input + "\n";
  // The list fixes the order of these lines, and a detail with no text gets no line.
  for (std::string_view key : {NAME_KEY, PAN_KEY, FY_KEY, AY_KEY}) {
    std::string value = detail_text(r.meta, key);
    if (!value.empty()) out += "  " + std::string(key) + ": " + value + "\n";
  }
  if (r.rows.empty()) {
    out += "  No part of the statement holds any record.\n";
  } else {
    // The widths 5, 58, 8, 7 and 20 are repeated in the row loop below; change both or the columns
    // drift apart.
    out += "  " + pad("Part", 5) + pad("Description", 58) + pad("Parties", 8, true) +
           pad("Rows", 7, true) + pad("Total", 20, true) + "  Nature\n";
    for (const auto& row : r.rows) {
      out += "  " + pad(row.part, 5) + pad(row.desc, 58) + pad(parties_text(row), 8, true) +
             pad(std::to_string(row.rows), 7, true) + pad(inr(row.total), 20, true) + "  " +
             row.nature + "\n";
    }
  }
  out += "  " + std::string(r.layout->credit_short) + " " + inr(r.credit) + "\n";
  if (!r.status.empty()) {
    // The columns line up by sum: the heading takes 2 + 14 + 17 = 33 places before "Deposited",
    // and each row takes 4 + 3 + 14 + 12 = 33.
    out += "  Booking status" + pad("Txns", 17, true) + pad("Deposited", 20, true) + "\n";
    for (const StatusTotal& s : r.status) {
      // An empty status shows as "-" here, while json_report keeps it as an empty key.
      const std::string letter = s.status.empty() ? "-" : s.status;
      out += "    " + pad(letter, 3) + pad(s.meaning, 14) +
             pad(std::to_string(s.transactions), 12, true) + pad(inr(s.deposited), 20, true) + "\n";
    }
  }
  if (r.reconciliation) out += recon_text(*r.reconciliation);
  out += "  " + checks_line(r.checks) + "\n";
  out += "  Saved to: " + outcome.output + "\n";
  return out;
}

std::string json_report(const Outcome& outcome) {
  std::string out =
      "{\"input\": " + json_string(outcome.input) + ", \"output\": " + json_string(outcome.output);
  // A failed conversion ends here with only input, output and error, so scripts can tell it by the
  // "error" key.
  if (!outcome.result) return out + ", \"error\": " + json_string(outcome.error) + "}";
  const ConversionResult& r = *outcome.result;
  out += ", \"layout\": " + json_string(std::string(r.layout->name));
  out += ", \"meta\": {";
  bool first = true;
  // A detail without a value keeps its key and gets null, unlike in text_report, where its line is
  // left out.
  for (const auto& [key, value] : r.meta) {
    out += first ? "" : ", ";
    first = false;
    out += json_string(key) + ": " + (value ? json_string(*value) : "null");
  }
  out += "}, \"summary\": [";
  for (std::size_t i = 0; i < r.rows.size(); ++i) {
    const SummaryRow& row = r.rows[i];
    out += i ? ", " : "";
    out += "{\"part\": " + json_string(row.part) + ", \"desc\": " + json_string(row.desc) +
           ", \"parties\": ";
    // Written as a number or a string depending on what is held, so readers of "parties" must
    // accept both.
    if (const auto* n = std::get_if<std::int64_t>(&row.parties)) {
      out += std::to_string(*n);
    } else {
      out += json_string(std::get<std::string>(row.parties));
    }
    out += ", \"rows\": " + std::to_string(row.rows) + ", \"total\": ";
    // The three kinds of total stay apart: a number, a text, or null for absent.
    if (const auto* d = std::get_if<double>(&row.total)) {
      out += json_number(*d);
    } else if (const auto* t = std::get_if<std::string>(&row.total)) {
      out += json_string(*t);
    } else if (const auto* w = std::get_if<std::int64_t>(&row.total)) {
      out += std::to_string(*w);
    } else {
      out += "null";
    }
    out += ", \"nature\": " + json_string(row.nature) + "}";
  }
  out += "], \"credit\": " + json_number(r.credit);
  out += ", \"status\": {";
  for (std::size_t i = 0; i < r.status.size(); ++i) {
    const StatusTotal& s = r.status[i];
    out += (i ? ", " : "") + json_string(s.status) +
           ": {\"transactions\": " + std::to_string(s.transactions) +
           ", \"deposited\": " + json_number(s.deposited) + "}";
  }
  out += "}";
  // Passed is not stored but derived: 40 checks made and 2 failed give 38.
  out += ", \"checks\": {\"passed\": " + std::to_string(r.checks.made - r.checks.failed) +
         ", \"failed\": [";
  for (std::size_t i = 0; i < r.checks.failures.size(); ++i) {
    const CheckFailure& f = r.checks.failures[i];
    // A check without a part, a party or figures leaves those keys out.
    std::string item;
    // Puts a comma only before a second or later key, so any key may be left out. The value must
    // already be JSON, since only the key is quoted here.
    auto add = [&item](const std::string& key, const std::string& value) {
      item += (item.empty() ? "" : ", ") + json_string(key) + ": " + value;
    };
    if (!f.part.empty()) add("part", json_string(f.part));
    if (!f.party.empty()) add("party", json_string(f.party));
    if (f.sr) add("sr", std::to_string(*f.sr));
    add("what", json_string(f.what));
    if (f.printed) add("printed", json_number(*f.printed));
    if (f.read) add("read", json_number(*f.read));
    out += (i ? ", {" : "{") + item + "}";
  }
  out += "]";
  // The list can hold fewer failures than were counted: with 12 failed and 10 listed, "not_listed"
  // is 2. The test also keeps the subtraction from going below zero.
  if (r.checks.failed > r.checks.failures.size()) {
    out += ", \"not_listed\": " + std::to_string(r.checks.failed - r.checks.failures.size());
  }
  out += "}";
  // Without a reconciliation the key is absent, not null.
  if (r.reconciliation) out += ", \"reconciliation\": " + recon_json(*r.reconciliation);
  out += "}";
  return out;
}

}  // namespace form26as::cli
