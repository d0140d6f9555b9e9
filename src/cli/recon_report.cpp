/*
 * Writes a finished Reconciliation in two forms: aligned lines for people and a JSON object for
 * scripts. Both only read it and build one string piece by piece, taking counts and totals as they
 * stand, except for the sums per deductor status. Amounts stay whole paise until they are written,
 * so no rounding enters. The text form shows only the deductors that need action, while the JSON
 * carries every deductor and line.
 */
#include "cli/recon_report.h"

#include <cstdio>

#include "cli/report.h"
#include "conversion/inr.h"
#include "conversion/texts.h"
#include "text/text.h"

namespace form26as::cli {
namespace {

// Width is counted in code points, not bytes, so the three-byte "₹" takes one place. Longer text
// is returned uncut and pushes the rest of its line to the right; that early return also keeps
// width - n from wrapping around below zero.
std::string pad(const std::string& text, std::size_t width, bool right = false) {
  const std::size_t n = code_points(text);
  if (n >= width) return text;
  const std::string spaces(width - n, ' ');
  return right ? spaces + text : text + spaces;
}

// Each side takes 8 + 20 = 28 places, the width recon_text gives the "Statement" and "Books"
// headings; change them together.
std::string side_columns(const SideTotal& statement, const SideTotal& books) {
  return pad(std::to_string(statement.lines), 8, true) + pad(inr_paise(statement.tax), 20, true) +
         pad(std::to_string(books.lines), 8, true) + pad(inr_paise(books.tax), 20, true);
}

// The deductors of one status under a line saying what to do, or nothing when there is none.
std::string deductors_text(const Reconciliation& recon, DeductorStatus status,
                           const std::string& heading) {
  // The rows are collected before the heading is written, because the heading needs their count
  // and sum.
  std::string rows;
  std::size_t count = 0;
  Paise sum = 0;
  for (const DeductorRow& d : recon.deductors) {
    if (d.status != status) continue;
    ++count;
    sum += d.difference;
    // Falls back to the books' party name when the deductor's name is empty.
    rows += "    " + pad(d.tan, 12) + pad(d.deductor.empty() ? d.party : d.deductor, 52) +
            pad(inr_paise(d.difference), 20, true) + "\n";
  }
  if (count == 0) return "";
  return "  " + heading + ": " + std::to_string(count) +
         (count == 1 ? " deductor, " : " deductors, ") + inr_paise(sum) + "\n" + rows;
}

std::string json_side(const SideTotal& side) {
  return "{\"lines\": " + std::to_string(side.lines) + ", \"tax\": " + json_paise(side.tax) + "}";
}

// The buffer holds the 10 characters of "2024-03-31" and the closing zero with room to spare.
std::string json_date(const std::optional<Date>& date) {
  if (!date) return "null";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date->year, date->month, date->day);
  return json_string(buf);
}

// Goes by the position of the enum's values: 0 gives "Q1", 3 gives "Q4", and any higher value
// takes the last header. Reordering Quarter would change the output.
std::string json_quarter(Quarter quarter) {
  const auto q = static_cast<std::size_t>(quarter);
  return json_string(q < 4 ? "Q" + std::to_string(q + 1)
                           : std::string(QUARTER_HEADERS[QUARTER_SLOTS - 1]));
}

// json_string takes a std::string, to which a string_view does not convert by itself.
std::string json_text(std::string_view text) {
  return json_string(std::string(text));
}

}  // namespace

// Splits the amount with whole-number arithmetic, so no double can blur it. The sign is written
// separately because -5 paise has 0 whole rupees, which would lose it: the result is "-0.05".
std::string json_paise(Paise paise) {
  const bool negative = paise < 0;
  // Negated as an unsigned number, since the lowest signed value has no positive counterpart and
  // negating it directly would overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(paise) : static_cast<std::uint64_t>(paise);
  const std::uint64_t fraction = magnitude % 100;
  std::string out = (negative ? "-" : "") + std::to_string(magnitude / 100) + ".";
  // Drops a trailing zero but keeps at least one decimal: 1187500 gives "11875.0" and 50 gives
  // "0.5". Below 10 a zero is put in front, so 5 gives "0.05" and not "0.5".
  if (fraction % 10 == 0) return out + std::to_string(fraction / 10);
  return out + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

// The closing Total line prints the reconciliation's own totals; it does not add up the result
// lines above it.
std::string recon_text(const Reconciliation& recon) {
  std::string out = "  Reconciled with " + display_name(recon.books_file) + " (tolerance " +
                    inr_paise(recon.tolerance) + ")\n";
  out += "    " + pad("Result", 26) + pad("Statement", 28, true) + pad("Books", 28, true) + "\n";
  for (const ResultTotal& r : recon.results) {
    out += "    " + pad(std::string(result_text(r.result)), 26) +
           side_columns(r.statement, r.books) + "\n";
  }
  out += "    " + pad("Total", 26) + side_columns(recon.statement, recon.books) + "\n";
  if (recon.skipped_rows > 0) {
    out += "    " + std::to_string(recon.skipped_rows) + " blank, balance or total " +
           (recon.skipped_rows == 1 ? "row" : "rows") + " of the books skipped\n";
  }
  // Deductors with any other status are not listed here, though recon_json writes them all. A
  // status without deductors adds nothing, not even its heading.
  out += deductors_text(recon, DeductorStatus::short_in_statement,
                        "Short in statement (ask the deductor to correct its TDS return)");
  out += deductors_text(recon, DeductorStatus::excess_in_statement,
                        "Excess in statement (check the books)");
  return out;
}

// At the top level "books" is the file name, so that side's totals go under "books_side"; inside a
// deductor "books" is an amount. Scripts depend on these keys.
std::string recon_json(const Reconciliation& recon) {
  std::string out = "{\"books\": " + json_string(recon.books_file) +
                    ", \"tolerance\": " + json_paise(recon.tolerance) +
                    ", \"skipped_rows\": " + std::to_string(recon.skipped_rows) +
                    ", \"statement\": " + json_side(recon.statement) +
                    ", \"books_side\": " + json_side(recon.books) + ", \"results\": {";
  for (std::size_t i = 0; i < recon.results.size(); ++i) {
    const ResultTotal& r = recon.results[i];
    // The result's wording serves as the key here, so rewording it also changes what scripts must
    // look up.
    out += (i ? ", " : "") + json_text(result_text(r.result)) +
           ": {\"statement\": " + json_side(r.statement) + ", \"books\": " + json_side(r.books) +
           "}";
  }
  out += "}, \"deductors\": [";
  for (std::size_t i = 0; i < recon.deductors.size(); ++i) {
    const DeductorRow& d = recon.deductors[i];
    out += (i ? ", " : "");
    out += "{\"tan\": " + json_string(d.tan) + ", \"deductor\": " + json_string(d.deductor) +
           ", \"party\": " + json_string(d.party) +
           ", \"found_by\": " + json_text(found_by_text(d.found_by)) +
           ", \"statement\": " + json_paise(d.statement) + ", \"books\": " + json_paise(d.books) +
           ", \"difference\": " + json_paise(d.difference) +
           ", \"status\": " + json_text(status_text(d.status)) +
           ", \"not_final\": " + json_paise(d.not_final) + ", \"candidates\": [";
    for (std::size_t c = 0; c < d.candidates.size(); ++c)
      out += (c ? ", " : "") + json_string(d.candidates[c]);
    out += "]}";
  }
  out += "], \"lines\": [";
  for (std::size_t i = 0; i < recon.lines.size(); ++i) {
    const LineOutcome& l = recon.lines[i];
    out += (i ? ", " : "");
    out += "{\"side\": " + json_string(l.side == Side::statement ? "Statement" : "Books") +
           ", \"tan\": " + json_string(l.tan) + ", \"date\": " + json_date(l.date) +
           ", \"quarter\": " + json_quarter(l.quarter) + ", \"tax\": " + json_paise(l.tax) +
           ", \"result\": " + json_text(result_text(l.result)) +
           ", \"match\": " + (l.match ? std::to_string(*l.match) : "null") +
           ", \"source\": " + json_string(l.source) + "}";
  }
  return out + "]}";
}

}  // namespace form26as::cli
