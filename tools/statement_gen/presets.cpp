/*
 * Builds whole statements in memory from typed figures and index formulas, so the same arguments
 * give the same statement again. Small helpers turn an index into a date, name or identifier, the
 * part builders assemble those into rows, and with_part_one lines the parts up for the public
 * presets. reconcile_statement and large_statement then replace parts by their position in that
 * vector. basic_statement and large_statement also draw trial versions and look at the page layout
 * before they return a statement.
 */
#include "statement_gen/presets.h"

#include <algorithm>
#include <cstdio>

#include "statement_gen/draw_statement.h"
#include "statement_gen/part_totals.h"

namespace form26as::gen {

namespace {

constexpr const char* MONTHS[] = {"Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                  "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};

// A date in FY 2024-25 from a number.
std::string fy_date(int n) {
  const int m = n % 12;
  // Days run from 1 to 28, so the date exists in February too. For n = 10 the month is Feb, 70 /
  // 12 gives 5, and the result is 06-Feb-2025.
  const int day = 1 + (n * 7 / 12) % 28;
  return (day < 10 ? "0" : "") + std::to_string(day) + "-" + MONTHS[m] + "-" +
         (m >= 9 ? "2025" : "2024");
}

// TAN: 4 letters, 5 digits, 1 letter.
std::string tan(int n) {
  static constexpr const char* CITIES[] = {"MUMS", "PNES", "DELR", "BLRK",
                                           "CHEV", "HYDA", "KOLN", "AHMT"};
  char digits[8];
  // The multiplier shares no factor with 100000, so nearby indexes get different digits. Index 3
  // gives 33862 and the whole value BLRK33862N.
  std::snprintf(digits, sizeof digits, "%05d", (n * 7919 + 10105) % 100000);
  return std::string(CITIES[n % 8]) + digits + static_cast<char>('A' + (n * 13) % 26);
}

// The first word changes with the index and the trade word after every 11, so a pair of words
// returns after 77 indexes. Index 0 gives SAHYADRI TRADING LIMITED.
std::string deductor_name(int n) {
  static constexpr const char* FIRST[] = {"SAHYADRI", "KAVERI",  "NARMADA", "ARAVALI",
                                          "GODAVARI", "NILGIRI", "VINDHYA", "TAPTI",
                                          "KONKAN",   "MALABAR", "DECCAN"};
  static constexpr const char* TRADE[] = {"TRADING",   "SOFTWARE", "CO-OPERATIVE BANK",
                                          "LOGISTICS", "TEXTILES", "ENGINEERING WORKS",
                                          "FINANCE"};
  std::string name = std::string(FIRST[n % 11]) + " " + TRADE[(n / 11) % 7];
  if (n % 7 == 3)
    name += " AND ALLIED INFORMATION TECHNOLOGY CONSULTANCY SERVICES";  // wraps in its cell
  return name + (n % 2 ? " PRIVATE LIMITED" : " LIMITED");
}

}  // namespace

// Callers add up doubles and format last, so rounding to two decimals does not feed back into
// their sums.
std::string amount(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", value);
  return buf;
}

Party part1_party(int index, int txns) {
  static constexpr const char* SECTIONS[] = {"194A", "192", "194C", "194J", "194H", "194Q"};
  Party p;
  const std::string section = SECTIONS[index % 6];
  double paid = 0, tax = 0;
  for (int t = 0; t < txns; ++t) {
    // Amounts are multiples of 50, so 10% or 1% of them fits in two decimals and the printed rows
    // add up to the printed totals. Index 0 with two transactions pays 1000.00 and 18050.00, taxed
    // 100.00 and 1805.00: totals 19050.00 and 1905.00.
    const double a = 1000.0 * (1 + (index * 31 + t * 17) % 97) + 50.0 * (t % 3);
    const double x = section == "192" ? a * 0.1 : section == "194C" ? a * 0.01 : a * 0.1;
    paid += a;
    tax += x;
    p.txns.push_back({std::to_string(t + 1), section, fy_date(index * 5 + t), "F",
                      fy_date(index * 5 + t + 2), "-", amount(a), amount(x), amount(x)});
  }
  // The serial follows the index, so a caller that picks indexes out of sequence has to overwrite
  // cells[0].
  p.cells = {std::to_string(index + 1),
             deductor_name(index),
             tan(index),
             amount(paid),
             amount(tax),
             amount(tax)};
  return p;
}

namespace {

std::string pan(int n) {
  std::string p = "AAAPA0000A";
  p[3] = static_cast<char>('A' + n % 26);
  p[4] = static_cast<char>('A' + (n * 7) % 26);
  // Adding 1000 keeps the number at four digits, so the replacement leaves the length at 10. For n
  // = 1 the result is AAABH1037L.
  const std::string digits = std::to_string(1000 + (n * 37) % 9000);
  p.replace(5, 4, digits);
  p[9] = static_cast<char>('A' + (n * 11) % 26);
  return p;
}

// Part IV (seller of property) or Part VIII (buyer) parties, and the Gross Total amounts.
PartSection property_part(const char* numeral, int parties, int txns) {
  // Part VIII rows are one cell longer than those of Part IV. The flag adds that cell to the
  // transactions, the party row and the gross amounts, and the three must stay in step.
  const bool buyer = std::string(numeral) == "VIII";
  PartSection part;
  part.numeral = numeral;
  double total_sum = 0, tds_sum = 0;
  for (int i = 0; i < parties; ++i) {
    Party p;
    double total = 0, tds = 0;
    for (int t = 0; t < txns; ++t) {
      const double x = 25000.0 + 1000.0 * ((i * 13 + t * 7) % 40);
      tds += x;
      Row row = {std::to_string(t + 1),
                 "CERT" + std::to_string(700100 + i * 10 + t),
                 "194IA",
                 fy_date(i * 3 + t),
                 "F",
                 fy_date(i * 3 + t + 1),
                 "0.00",
                 amount(x)};
      if (buyer) row.push_back("0.00");
      p.txns.push_back(std::move(row));
    }
    // The sale value is worked back from the tax at 1%: party 0 with two transactions deposits
    // 25000 + 32000 = 57000, so its total is 5700000.00.
    total = tds * 100;
    tds_sum += tds;
    total_sum += total;
    p.cells = {std::to_string(i + 1),
               "AK" + std::to_string(41000000 + i * 977),
               deductor_name(i + 20),
               pan(i),
               fy_date(i * 3),
               amount(total),
               amount(tds)};
    if (buyer) p.cells.push_back("0.00");
    part.parties.push_back(std::move(p));
  }
  // Under the parties' "Total Transaction Amount" and "Total TDS Deposited": their sums.
  part.gross = {amount(total_sum), amount(tds_sum)};
  if (buyer) part.gross.push_back("0.00");
  return part;
}

void add_empty_part(std::vector<Section>& v, const char* numeral) {
  PartSection p;
  p.numeral = numeral;
  v.push_back(std::move(p));
}

// The party totals are typed in: 1150000 + 740000 = 1890000 paid and 11500 + 7400 = 18900 tax, so
// a changed transaction needs a changed total. reconcile_statement picks the second transaction by
// position.
PartSection part_vi() {
  PartSection vi;
  vi.numeral = "VI";
  Party c;
  c.cells = {"1",       "GANGA MOTORS PRIVATE LIMITED", "LKNG04567C", "1890000.00", "18900.00",
             "18900.00"};
  c.txns = {
      {"1", "206CL", "14-Aug-2024", "F", "22-Sep-2024", "-", "1150000.00", "11500.00", "11500.00"},
      {"2", "206CQ", "09-Jan-2025", "F", "21-Feb-2025", "-", "740000.00", "7400.00", "7400.00"}};
  vi.parties.push_back(std::move(c));
  return vi;
}

// The last cell of a row is the sum of the amounts before it, and a year row sums its TAN rows:
// 824.00 + 412.00 = 1236.00 for 2022-23.
PartSection part_x() {
  PartSection x;
  x.numeral = "X";
  Party y1;
  y1.cells = {"1", "2023-24", "0.00", "0.00", "0.00", "0.00", "400.00", "0.00", "400.00"};
  y1.txns = {{"1", "PNES12345K", "0.00", "0.00", "0.00", "0.00", "400.00", "0.00", "400.00"}};
  Party y2;
  y2.cells = {"2", "2022-23", "1200.00", "0.00", "36.00", "0.00", "0.00", "0.00", "1236.00"};
  y2.txns = {{"1", "PNES12345K", "800.00", "0.00", "24.00", "0.00", "0.00", "0.00", "824.00"},
             {"2", "MUMS54321J", "400.00", "0.00", "12.00", "0.00", "0.00", "0.00", "412.00"}};
  x.parties = {std::move(y1), std::move(y2)};
  return x;
}

// Callers rely on these positions: IV is at 3, VI at 5 and VIII at 7. A section inserted before
// them would make the later overwrites hit the wrong part.
Statement with_part_one(PartSection one) {
  Statement s;
  s.sections.push_back(std::move(one));
  for (const char* n : {"II", "III", "IV", "V"}) add_empty_part(s.sections, n);
  s.sections.push_back(part_vi());
  for (const char* n : {"VII", "VIII", "IX"}) add_empty_part(s.sections, n);
  s.sections.push_back(part_x());
  s.sections.push_back(BackMatter{});
  return s;
}

// A party whose serial and totals add_up fills in.
Party party(Row cells, std::vector<Row> txns) {
  // The blank takes the serial's place, so the cells a caller passes start at the second column
  // and stop before the totals.
  cells.insert(cells.begin(), "");
  return {std::move(cells), std::move(txns)};
}

// A Part I or Part VI transaction; add_up numbers it.
Row credit(const char* section, const char* date, const char* status, const char* booked,
           const char* remarks, const char* paid, const char* tax, const char* deposited) {
  return {"", section, date, status, booked, remarks, paid, tax, deposited};
}

PartSection summed(const char* numeral, std::vector<Party> parties) {
  PartSection p;
  p.numeral = numeral;
  p.parties = std::move(parties);
  add_up(p);
  return p;
}

// Part I of the reconcile statement: every section, quarter and booking status of the views, a
// deductor name shared by two TANs, a date before the year, dates on quarter ends, a reversal.
PartSection reconcile_part_one() {
  // In the second party the reversal of -5000.00 shares its date with a payment of 38500.00,
  // leaving 33500.00 for that day; the party's six rows come to 113600.00 paid and 11360.00 tax.
  return summed(
      "I",
      {party({"KAVERI SOFTWARE SERVICES PRIVATE LIMITED", "BLRK04521E"},
             {credit("192", "30-Apr-2024", "F", "27-Jul-2024", "-", "125000.00", "11875.00",
                     "11875.00"),
              credit("192", "30-Jun-2024", "F", "27-Jul-2024", "-", "250000.00", "23750.00",
                     "23750.00"),
              credit("192", "30-Sep-2024", "F", "29-Oct-2024", "-", "375000.00", "35625.00",
                     "35625.00"),
              credit("192", "31-Dec-2024", "F", "28-Jan-2025", "-", "390000.00", "38940.00",
                     "38940.00"),
              credit("192", "31-Jan-2025", "F", "29-Apr-2025", "-", "130000.00", "14070.00",
                     "14070.00"),
              credit("192", "31-Mar-2025", "U", "-", "-", "260000.00", "28140.00", "28140.00")}),
       party({"SAHYADRI CO-OPERATIVE BANK LIMITED", "PNES10236B"},
             {credit("194A", "28-Mar-2024", "F", "24-Jul-2024", "-", "18250.00", "1825.00",
                     "1825.00"),
              credit("194A", "01-Jul-2024", "F", "22-Aug-2024", "-", "21400.00", "2140.00",
                     "2140.00"),
              credit("194A", "30-Sep-2024", "F", "24-Nov-2024", "-", "19800.00", "1980.00",
                     "1980.00"),
              credit("194A", "31-Dec-2024", "O", "20-Feb-2025", "-", "38500.00", "3850.00",
                     "3850.00"),
              credit("194A", "31-Dec-2024", "F", "20-Feb-2025", "B", "-5000.00", "-500.00",
                     "-500.00"),
              credit("194A", "31-Mar-2025", "F", "24-May-2025", "-", "20650.00", "2065.00",
                     "2065.00")}),
       party({"SAHYADRI CO-OPERATIVE BANK LIMITED", "MUMS10455K"},
             {credit("194A", "15-May-2024", "F", "18-Jul-2024", "-", "12000.00", "1200.00",
                     "1200.00"),
              credit("194A", "31-Aug-2024", "F", "22-Oct-2024", "-", "10500.00", "1050.00",
                     "1050.00"),
              credit("194A", "31-Oct-2024", "F", "17-Jan-2025", "-", "9900.00", "990.00", "990.00"),
              credit("194A", "30-Nov-2024", "F", "17-Jan-2025", "-", "11200.00", "1120.00",
                     "1120.00"),
              credit("194A", "20-Feb-2025", "F", "19-May-2025", "-", "9600.00", "960.00", "960.00"),
              credit("194A", "31-Mar-2025", "F", "19-May-2025", "-", "14250.00", "1425.00",
                     "1425.00")}),
       party(
           {"NARMADA ENGINEERING WORKS AND ALLIED INFRASTRUCTURE CONSULTANCY LIMITED",
            "MUMN07788K"},
           {credit("194C", "28-Jun-2024", "F", "31-Jul-2024", "-", "58000.00", "580.00", "580.00"),
            credit("194C", "12-Aug-2024", "F", "30-Oct-2024", "-", "86000.00", "860.00", "860.00"),
            credit("194C", "19-Nov-2024", "F", "27-Jan-2025", "-", "124500.00", "1245.00",
                   "1245.00"),
            credit("194H", "07-Jan-2025", "U", "-", "-", "64000.00", "1280.00", "1280.00"),
            credit("194H", "15-Feb-2025", "F", "26-May-2025", "-", "52000.00", "1040.00",
                   "1040.00"),
            credit("194H", "14-Mar-2025", "F", "26-May-2025", "-", "48000.00", "960.00",
                   "960.00")}),
       party({"OFFICE OF THE DISTRICT TREASURY OFFICER BHOPAL", "BPLT01234G"},
             {credit("194J", "05-Apr-2024", "P", "16-Jul-2024", "-", "55000.00", "5500.00",
                     "5500.00"),
              credit("194J", "18-Sep-2024", "P", "21-Oct-2024", "-", "42000.00", "4200.00",
                     "4200.00"),
              credit("194J", "31-Dec-2024", "P", "08-Feb-2025", "-", "38000.00", "3800.00",
                     "3800.00"),
              credit("194J", "30-Jan-2025", "F", "12-Apr-2025", "-", "60000.00", "6000.00",
                     "6000.00"),
              credit("194J", "28-Feb-2025", "F", "12-Apr-2025", "-", "45000.00", "4500.00",
                     "4500.00")})});
}

// Part IV: the deductors of two sales of property, deposits dated in three quarters, one unmatched.
PartSection reconcile_part_four() {
  // Rows are written out because credit makes nine cells and a Part IV transaction has eight. The
  // tax is 1% of the sale; for 6600000.00 it comes in two deposits of 33000.00.
  return summed(
      "IV",
      {party({"AK4102366", "RAJESH MEHTA", "ABHPM5521Q", "22-Jul-2024", "5500000.00"},
             {{"", "KV1021455", "194IA", "07-Aug-2024", "F", "16-Aug-2024", "0.00", "55000.00"}}),
       party({"AL9930214", "VASUNDHARA HOLDINGS LLP", "AAVFV3390K", "28-Nov-2024", "6600000.00"},
             {{"", "KV1188204", "194IA", "05-Dec-2024", "F", "12-Dec-2024", "0.00", "33000.00"},
              {"", "KV1188731", "194IA", "07-Mar-2025", "U", "-", "0.00", "33000.00"}})});
}

// Part VIII: the assessee's own deposits as a tenant; not a credit.
PartSection reconcile_part_eight() {
  // The two deposits make 36000.00, which is 1% of the 3600000.00 in the party row.
  return summed("VIII",
                {party({"AK41000977", "MEERA NAIR", "ABCPN1234K", "01-Jul-2024", "3600000.00"},
                       {{"", "CERT800100", "194IB", "07-Jul-2024", "F", "10-Aug-2024", "0.00",
                         "18000.00", "0.00"},
                        {"", "CERT800101", "194IB", "07-Oct-2024", "F", "10-Nov-2024", "0.00",
                         "18000.00", "0.00"}})});
}

}  // namespace

std::vector<Section> empty_parts() {
  std::vector<Section> v;
  for (const char* n : {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"})
    add_empty_part(v, n);
  v.push_back(BackMatter{});
  return v;
}

Statement basic_statement() {
  PartSection one;
  one.numeral = "I";
  Party a = part1_party(0, 2);
  a.cells[1] = "SAHYADRI CO-OPERATIVE BANK LIMITED";
  Party b = part1_party(3, 2);  // a name long enough to wrap
  // part1_party(3, ...) numbers itself 4, but this is the second party of the part.
  b.cells[0] = "2";
  // Part VI must start on page 1 and run onto page 2: pick the wrapped name's length that does it.
  const std::string names[] = {
      b.cells[1], "ARAVALI TRADING AND INFORMATION TECHNOLOGY CONSULTANCY SERVICES LIMITED",
      "ARAVALI TRADING AND ALLIED SERVICES LIMITED"};
  for (const std::string& name : names) {
    b.cells[1] = name;
    PartSection try_one = one;
    try_one.parties = {a, b};
    Statement s = with_part_one(std::move(try_one));
    DrawOptions measure;
    measure.watermark = false;
    std::vector<int> vi_pages;
    for (const Placement& p : draw_statement(s, "", measure).placements)
      if (p.kind == Placement::table && p.numeral == "VI") vi_pages.push_back(p.page);
    // Pages count from 0, so this asks for one piece of the table on each of the first two pages.
    // A part that fits on page 1 or moves whole to page 2 gives a single entry, and the next name
    // is tried.
    if (vi_pages == std::vector<int>{0, 1}) return s;
  }
  throw ShapeError("the basic statement's Part VI does not run over the first page break");
}

Statement reconcile_statement() {
  Statement s = with_part_one(reconcile_part_one());
  s.sections[3] = reconcile_part_four();
  PartSection vi = part_vi();
  // The reference points into vi, so both edits must be done before vi.parties is moved away
  // below.
  Row& january = vi.parties[0].txns[1];  // 206CQ: not matched yet, so not booked
  january[3] = "U";
  january[4] = "-";
  s.sections[5] = summed("VI", std::move(vi.parties));
  s.sections[7] = reconcile_part_eight();
  return s;
}

Statement large_statement(int pages) {
  auto make = [](int parties) {
    PartSection one;
    one.numeral = "I";
    one.generated_parties = parties;
    // Each trial draw makes the parties anew, so the same index must give the same party.
    // Transactions vary from 6 to 14: index 1 has 11, index 2 has 7.
    one.make_party = [](int i) { return part1_party(i, 6 + (i * 5) % 9); };
    Statement s = with_part_one(std::move(one));
    s.sections[3] = property_part("IV", 3, 2);
    s.sections[7] = property_part("VIII", 1, 3);
    return s;
  };
  DrawOptions measure;
  measure.collect = false;
  measure.watermark = false;
  auto count = [&](int parties) {
    return draw_statement(make(parties), "", measure).expected.pages;
  };
  int lo = 1, plo = count(1);
  const int p1 = plo;
  if (pages < plo)
    throw ShapeError("a large statement has at least " + std::to_string(plo) + " pages");
  if (plo == pages) return make(lo);
  int hi = -1, phi = 0;
  // From here on lo gives too few pages (plo) and hi, once set, too many (phi); hi = -1 means no
  // upper end is known yet. The first guess assumes four parties to a page.
  int t = lo + (pages - plo) * 4;
  for (int round = 0; round < 64; ++round) {
    const int p = count(t);
    if (p == pages) return make(t);
    if (p < pages)
      lo = t, plo = p;
    else
      hi = t, phi = p;
    if (hi < 0) {
      // Parties per page so far. Say one party takes 4 pages and 10 are wanted: the first guess is
      // 25, and if that gives 8, the rate is 24 / 4 = 6 and the next guess 37. The fixed 4.0
      // avoids dividing by zero when the pages have not grown.
      const double rate = plo > p1 && lo > 1 ? double(lo - 1) / (plo - p1) : 4.0;
      t = lo + std::max(1, static_cast<int>((pages - plo) * rate));
    } else {
      // Neighbouring numbers on either side of the target leave nothing to try between them, so
      // the search ends in the error below.
      if (hi - lo <= 1) break;
      // Interpolates between the ends: if 37 parties give 12 pages, the next guess is 25 + 12 * 2
      // / 4 = 31. The clamp keeps it strictly inside, so the interval shrinks each round.
      t = lo + static_cast<int>(double(hi - lo) * (pages - plo) / (phi - plo));
      t = std::clamp(t, lo + 1, hi - 1);
    }
  }
  throw ShapeError("no statement of exactly " + std::to_string(pages) + " pages could be laid out");
}

}  // namespace form26as::gen
