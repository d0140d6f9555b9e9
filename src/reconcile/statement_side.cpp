// The statement's side: the credit parts' transactions read into lines, amounts to the paisa.
#include <cmath>
#include <string>
#include <variant>

#include "reconcile/reconcile.h"
#include "statement/records.h"
#include "text/text.h"

namespace form26as {
namespace {

// Beyond this many paise an amount is no amount (and sums of them cannot overflow).
constexpr Paise MOST = Paise{1} << 53;

// A printed amount to the paisa: an optional "-", digits of any script (commas ignored), an
// optional point and decimals (a third decimal and beyond round half away from zero); nullopt
// for any other text.
std::optional<Paise> paise_of_text(std::string_view text) {
  text = trim(text);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  Paise rupees = 0, fraction = 0;
  int decimals = 0;
  bool digits = false, point = false, round_up = false;
  for (std::size_t i = 0; i < text.size();) {
    // next_code_point moves i past the whole character it reads, which is why the loop header has
    // no increment.
    const char32_t c = next_code_point(text, i);
    // Grouping is not checked, so "1,23,456" and "123,456" read alike. A comma after the point is
    // not skipped and goes on to the digit test, as does a second point.
    if (c == U',' && !point) continue;
    if (c == U'.' && !point) {
      point = true;
      continue;
    }
    const int d = digit_value(c);
    if (d < 0) return std::nullopt;
    digits = true;
    if (!point) {
      rupees = rupees * 10 + d;
      // Testing after every digit keeps rupees small enough that the next multiplication by ten,
      // and the later one by 100, stay within 64 bits.
      if (rupees > MOST / 100) return std::nullopt;
    } else if (decimals < 2) {
      fraction = fraction * 10 + d;
      // The third decimal alone decides the rounding; later ones must still be digits but change
      // nothing.
      ++decimals;
    } else if (decimals++ == 2) {
      round_up = d >= 5;
    }
  }
  // Rejects empty text, a lone "-" and a lone ".", which pass the loop without a digit.
  if (!digits) return std::nullopt;
  while (decimals < 2) fraction *= 10, ++decimals;
  // The sign goes on after rounding, so halves move away from zero: "1,234.565" gives 123400 + 56
  // + 1 = 123457, and "-0.005" gives -1.
  const Paise paise = rupees * 100 + fraction + (round_up ? 1 : 0);
  return negative ? -paise : paise;
}

std::optional<Paise> paise_of(const Value& v) {
  if (const auto* text = std::get_if<std::string>(&v)) return paise_of_text(*text);
  if (const auto* real = std::get_if<double>(&v)) {
    // The range test comes before llround, whose result is unspecified for a value that does not
    // fit.
    if (!std::isfinite(*real) || std::abs(*real) * 100 > static_cast<double>(MOST))
      return std::nullopt;
    return std::llround(*real * 100);
  }
  if (const auto* whole = std::get_if<std::int64_t>(&v)) {
    // Bounded before multiplying, so the product cannot overflow.
    if (*whole > MOST / 100 || *whole < -MOST / 100) return std::nullopt;
    return *whole * 100;
  }
  return std::nullopt;
}

// The cell in the given column, or nullptr when the column was not found or the row is too short.
// The pointer leads into txn and lives no longer than its entries.
const Value* entry_at(const Record& txn, std::optional<std::size_t> at) {
  return at && *at < txn.entries.size() ? &txn.entries[*at].second : nullptr;
}

// A missing cell and one that holds a number both give "".
std::string text_of(const Value* v) {
  const auto* text = v ? std::get_if<std::string>(v) : nullptr;
  return text ? std::string(trim(*text)) : std::string();
}

// A printed serial number as a whole number; 0 when it is none.
std::int64_t serial_number(std::string_view text) {
  // Borrows the amount reader, so a whole number is one with no paise left over: "3" reads as 300
  // and gives 3, "3.5" reads as 350 and gives 0.
  const std::optional<Paise> p = paise_of_text(text);
  return p && *p % 100 == 0 ? *p / 100 : 0;
}

std::string ascii_upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

}  // namespace

StatementSide start_statement_side(const Layout& layout, std::optional<int> fy_start) {
  StatementSide side;
  side.layout = &layout;
  side.fy_start = fy_start;
  // add_statement_line takes the size of columns as its bound for part indexes, so it must equal
  // the number of parts.
  side.columns.resize(layout.parts.size());
  return side;
}

void add_statement_line(StatementSide& side, std::size_t part, const Record& txn) {
  if (part >= side.columns.size() || !is_credit(side.layout->parts[part])) return;
  const PartSpec& entry = side.layout->parts[part];
  const ColumnWords& words = *side.layout->words;
  FigureColumns& columns = side.columns[part];
  // Must run before the entry_at calls below, which rely on the column positions kept in columns.
  const TransactionFigures figures = transaction_figures(columns, txn, words, side.fy_start);
  side.deposited += std::llround(figures.deposited * 100);

  StatementLine line;
  std::string party_sr;
  // A party context wins whatever the part's reading. A nested part's transaction without one
  // keeps an empty TAN and name, and its party serial becomes 0.
  if (txn.party) {
    line.tan = text_of(&txn.party->tan_pan);
    line.name = text_of(&txn.party->name);
    party_sr = txn.party->sr;
  } else if (is_flat(entry)) {
    const PartyLine own = party_line(txn, words);
    line.tan = text_of(&own.tan_pan);
    line.name = text_of(&own.name);
  }
  line.tan = ascii_upper(std::move(line.tan));
  if (const Value* date = entry_at(txn, columns.date)) {
    if (const auto d = read_statement_date(text_of(date)))
      line.date = Date{d->year, d->month, d->day};
  }
  line.quarter = figures.quarter;
  line.section = figures.section.value_or(std::string());
  // An unreadable amount stays nullopt, whereas an unreadable deposit below becomes 0 and the line
  // is still added.
  if (const Value* amount = entry_at(txn, columns.amount)) line.amount = paise_of(*amount);
  if (const Value* deposited = entry_at(txn, columns.deposited))
    line.tax = paise_of(*deposited).value_or(0);
  line.status = figures.status;

  // The row's first cell is taken as its serial number, whatever its heading.
  const std::string sr = txn.entries.empty() ? std::string() : text_of(&txn.entries[0].second);
  line.source = sheet_name(entry);
  if (!party_sr.empty()) line.source += ", party " + party_sr;
  line.source += ", Sr. No. " + sr;
  line.part = part;
  line.party_sr = serial_number(party_sr);
  line.sr = serial_number(sr);
  side.lines.push_back(std::move(line));
}

}  // namespace form26as
