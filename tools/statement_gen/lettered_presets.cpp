/*
 * Builds sample statements in the lettered layout from fixed data and simple arithmetic. lettered
 * fills the identity and date fields, part wraps the parties or rows of one part and runs add_up
 * on them, and the statement functions append the sections in printed order with the back matter
 * last. Cells match columns by position alone, so a row has to follow the header of its part in
 * lettered_layouts.cpp. Serials and totals are left for add_up, so edits of computed cells have to
 * come after part.
 */
#include "statement_gen/lettered_presets.h"

#include <cstdio>
#include <string>

#include "statement_gen/part_totals.h"

namespace form26as::gen {

namespace {

// April comes first, so indexes 9 to 11, January to March, belong to the next calendar year.
constexpr const char* FY_MONTHS[] = {"Apr", "May", "Jun", "Jul", "Aug", "Sep",
                                     "Oct", "Nov", "Dec", "Jan", "Feb", "Mar"};

// A date in the financial year starting April of `first_year`, from a number.
std::string fy_date(int first_year, int n) {
  // Larger numbers wrap round within the same financial year. With first_year 2015, n = 10 gives
  // February and day 1 + 110 % 28 = 27, printed as 27-Feb-2016, while n = 13 gives 04-May-2015.
  // The day stays between 1 and 28, so it exists in every month. n must not be negative, or the
  // month index would be too.
  const int m = n % 12;
  const int day = 1 + (n * 11) % 28;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%s-%d", day, FY_MONTHS[m],
                m >= 9 ? first_year + 1 : first_year);
  return buf;
}

// A Part A or Part B deductor (collector); serials and totals are filled by add_up.
Party deductor(const std::string& name, const std::string& tan, std::vector<Row> txns) {
  // Gives the first three cells only. Those from index 3 on, such as the total that lettered_2016
  // edits, exist once part has run add_up.
  return {{"", name, tan}, std::move(txns)};
}

// A transaction row of Part A or B: section, dates, status, remarks and three amounts.
Row credit(const char* section, const std::string& date, const char* status,
           const std::string& booked, const char* remarks, const char* paid, const char* tax,
           const char* deposited) {
  // Nine cells with a blank serial, in the column order that Parts A and B share. Part A1 has no
  // status column, so its rows are written out cell by cell instead.
  return {"", section, date, status, booked, remarks, paid, tax, deposited};
}

// Callers give parties for the block and nested parts and plain rows for the flat ones, not both.
PartSection part(const char* letter, std::vector<Party> parties = {}, std::vector<Row> rows = {}) {
  PartSection p;
  p.numeral = letter;
  p.parties = std::move(parties);
  p.rows = std::move(rows);
  // Needs the letter and the data in place first. An empty part skips this and stays without
  // parties and rows.
  if (!p.parties.empty() || !p.rows.empty()) add_up(p);
  return p;
}

// "1890000.00" -> "1890000", as some older statements print whole amounts.
std::string whole(const std::string& amount) {
  // Cuts without rounding. An amount with no point comes back unchanged, because find then gives
  // npos and substr takes the whole string.
  return amount.substr(0, amount.find('.'));
}

// The assessee is the same in each preset; only the years, the title and the update date vary.
Statement lettered(const char* ay, const char* fy, Title title, const char* updated) {
  Statement s;
  s.layout = Layout::lettered;
  s.title = title;
  s.assessment_year = ay;
  s.financial_year = fy;
  s.data_updated = updated;
  s.name = "MEENAKSHI RAGHAVAN IYER";
  s.pan = "AEMPI4821K";
  s.address = "FLAT 12, SUNDARAM APARTMENTS, 3RD CROSS ROAD\nCHENNAI, TAMIL NADU, 600020";
  return s;
}

}  // namespace

// Part A comes first and the back matter last, and lettered_2021_short relies on that order. The
// list has 11 sections with Part H and 10 without.
std::vector<Section> empty_lettered_parts(bool with_h) {
  std::vector<Section> v;
  for (const char* n : {"A", "A1", "A2", "B", "C", "D", "E", "F", "G"}) v.push_back(part(n));
  if (with_h) v.push_back(part("H"));
  v.push_back(BackMatter{});
  return v;
}

// Puts data in all ten lettered parts, so it reaches every lettered layout except the AIR form of
// Part E.
Statement lettered_2023() {
  Statement s =
      lettered("2022-23", "2021-22", Title::annual_tax_statement, "Data updated till 14-Jun-2025");
  // The credits cover the booking statuses F, U, O, M, Z and P and include a reversal with
  // negative amounts. Those with status U or Z have a dash in place of the booking date.
  s.sections.push_back(part(
      "A",
      {deductor("KAVERI SOFTWARE SERVICES PRIVATE LIMITED", "BLRK04521E",
                {credit("192", "30-Jun-2021", "F", "28-Jul-2021", "-", "375000.00", "37500.00",
                        "37500.00"),
                 credit("192", "30-Sep-2021", "F", "29-Oct-2021", "-", "375000.00", "37500.00",
                        "37500.00"),
                 credit("192", "31-Dec-2021", "F", "27-Jan-2022", "-", "375000.00", "41250.00",
                        "41250.00"),
                 credit("192", "31-Mar-2022", "U", "-", "-", "375000.00", "41250.00", "0.00")}),
       deductor("SAHYADRI CO-OPERATIVE BANK LIMITED", "PNES10236B",
                {credit("194A", "31-Mar-2022", "F", "25-May-2022", "-", "42000.00", "4200.00",
                        "4200.00"),
                 credit("194A", "31-Dec-2021", "O", "22-Feb-2022", "B", "38500.00", "3850.00",
                        "3850.00"),
                 credit("194A", "31-Dec-2021", "F", "22-Feb-2022", "B", "-12500.00", "-1250.00",
                        "-1250.00")}),
       deductor(
           "NARMADA ENGINEERING WORKS AND ALLIED INFRASTRUCTURE CONSULTANCY LIMITED", "MUMN07788K",
           {credit("194C", "12-Aug-2021", "M", "30-Nov-2021", "-", "86000.00", "860.00", "860.00"),
            credit("194J", "19-Jan-2022", "Z", "-", "-", "64000.00", "6400.00", "6400.00")}),
       deductor("OFFICE OF THE DISTRICT TREASURY OFFICER CHENNAI", "CHET01234G",
                {credit("194J", "15-Nov-2021", "P", "10-Jan-2022", "-", "55000.00", "5500.00",
                        "5500.00")})}));
  s.sections.push_back(part(
      "A1",
      {deductor("GODAVARI GRAMIN BANK", "HYDG02020D",
                {{"", "194A", "30-Sep-2021", "14-Nov-2021", "-", "18250.00", "0.00", "0.00"},
                 {"", "194A", "31-Mar-2022", "20-May-2022", "-", "19100.50", "0.00", "0.00"}})}));
  // Party rows stop at the sixth of seven columns and leave the last, the total TDS, to add_up.
  // For the second party the two deposits of 16500.00 make 33000.00, which is 5% of the 660000.00
  // paid.
  s.sections.push_back(
      part("A2",
           {{{"", "AK4102366", "RAJESH MEHTA", "ABHPM5521Q", "22-Jul-2021", "5500000.00"},
             {{"", "KV1021455", "07-Aug-2021", "F", "16-Aug-2021", "0.00", "55000.00"}}},
            {{"", "AL9930214", "VASUNDHARA HOLDINGS LLP", "AAVFV3390K", "31-Mar-2022", "660000.00"},
             {{"", "KV1188204", "06-Oct-2021", "F", "12-Oct-2021", "0.00", "16500.00"},
              {"", "KV1188731", "07-Apr-2022", "U", "-", "0.00", "16500.00"}}}}));
  s.sections.push_back(part("B", {deductor("GANGA MOTORS PRIVATE LIMITED", "CHEG04567C",
                                           {{"", "206CL", "14-Aug-2021", "F", "22-Sep-2021", "-",
                                             "1150000.00", "11500.00", "11500.00"},
                                            {"", "206CR", "09-Jan-2022", "M", "21-Feb-2022", "-",
                                             "740000.00", "740.00", "740.00"}})}));
  // Cells 0 and 9, the serial and Total Tax, are left blank for add_up. In the third row tax
  // 4180.00, cess 167.00 and interest 312.00 make 4659.00.
  s.sections.push_back(part("C", {},
                            {{"", "0021", "100", "15000.00", "0.00", "0.00", "0.00", "0.00", "0.00",
                              "", "0510308", "15-Sep-2021", "00412", "-"},
                             {"", "0021", "100", "22000.00", "0.00", "880.00", "0.00", "0.00",
                              "0.00", "", "0510308", "15-Mar-2022", "01977", "-"},
                             {"", "0021", "300", "4180.00", "0.00", "167.00", "0.00", "312.00",
                              "0.00", "", "6390009", "27-Jul-2022", "20511", "A"}}));
  s.sections.push_back(
      part("D", {},
           {{"", "2021-22", "ECS", "CPC", "Income Tax", "8450.00", "338.00", "14-Jan-2022", "-"}}));
  // Six cells a row fit the SFT form, which applies because air_form is not set here.
  s.sections.push_back(
      part("E", {},
           {{"", "SFT-005", "SAHYADRI CO-OPERATIVE BANK LIMITED", "31-Mar-2022", "500000.00", "-"},
            {"", "SFT-003", "KAVERI URBAN CO-OPERATIVE CREDIT SOCIETY LIMITED", "31-Mar-2022",
             "1120000.00", "-"},
            {"", "SFT-012", "SUB REGISTRAR OFFICE HAVELI NO 3 PUNE", "22-Jul-2021", "5500000.00",
             "-"}}));
  // Two columns are missing at the end of the party row, TDS and other deposits, and each has its
  // own transaction column. The second transaction has no TDS but 1450.50 in the other one.
  s.sections.push_back(part(
      "F",
      {{{"", "AB7710234", "SUNITA DESHPANDE", "BQZPD7741M", "01-Dec-2021", "4800000.00"},
        {{"", "KV2200145", "05-Dec-2021", "F", "14-Dec-2021", "0.00", "48000.00", "0.00"},
         {"", "KV2200982", "09-Feb-2022", "O", "18-Feb-2022", "1200.00", "0.00", "1450.50"}}}}));
  // A party is a financial year here, and its rows are TANs with six amounts. The ninth column,
  // Total Default, is left out; for PNES10236B the amounts come to 1200.00 + 36.00 + 18.00 =
  // 1254.00.
  s.sections.push_back(
      part("G", {{{"", "2020-21"},
                  {{"", "BLRK04521E", "0.00", "0.00", "0.00", "0.00", "600.00", "0.00"},
                   {"", "PNES10236B", "1200.00", "0.00", "36.00", "0.00", "0.00", "18.00"}}},
                 {{"", "2019-20"},
                  {{"", "BLRK04521E", "0.00", "450.00", "0.00", "27.00", "0.00", "0.00"}}}}));
  // Total turnover is 118% of the taxable figure, as in 612500.50 giving 722750.59. The last month
  // is a filed return with zero turnover, which differs from a month without a row.
  s.sections.push_back(part(
      "H", {},
      {{"", "33AEMPI4821K1Z3", "AA330421012345K", "20-May-2021", "Apr-2021", "845000.00",
        "997100.00"},
       {"", "33AEMPI4821K1Z3", "AA330521034567L", "19-Jun-2021", "May-2021", "612500.50",
        "722750.59"},
       {"", "33AEMPI4821K1Z3", "AA330621056789M", "20-Jul-2021", "Jun-2021", "0.00", "0.00"}}));
  s.sections.push_back(BackMatter{});
  return s;
}

// Shows the variants of an older statement: some parts have headings of their own, Part E is in
// the AIR form, some amounts lose their decimals and there is no Part H.
Statement lettered_2016() {
  Statement s = lettered("2016-17", "2015-16", Title::form_26as, "Data updated till 3-Feb-2018");
  // Part A: enough deductors to run over several pages.
  static constexpr const char* FIRST[] = {"SAHYADRI", "KAVERI",  "NARMADA", "ARAVALI",
                                          "GODAVARI", "NILGIRI", "VINDHYA", "TAPTI",
                                          "KONKAN",   "MALABAR", "DECCAN"};
  static constexpr const char* TRADE[] = {"TRADING",   "SOFTWARE", "CO-OPERATIVE BANK",
                                          "LOGISTICS", "TEXTILES", "ENGINEERING WORKS",
                                          "FINANCE"};
  static constexpr const char* SECTIONS[] = {"194A", "192", "194C", "194J", "194H"};
  static constexpr const char* CITIES[] = {"MUMS", "PNES", "DELR", "BLRK", "CHEV", "HYDA"};
  std::vector<Party> a;
  // Each deductor gets 2 to 6 transactions, 142 in all.
  for (int i = 0; i < 36; ++i) {
    // A first word returns every 11 steps, by which time the trade index has moved on by 12, or 5
    // modulo 7, so the names stay distinct: i = 1 gives KAVERI SOFTWARE and i = 12 KAVERI FINANCE.
    std::string name = std::string(FIRST[i % 11]) + " " + TRADE[(i / 11 + i) % 7];
    // Applies to i = 4, 13, 22 and 31, so a few long names are spread over the list.
    if (i % 9 == 4) name += " AND ALLIED INFORMATION TECHNOLOGY CONSULTANCY SERVICES";
    name += i % 2 ? " PRIVATE LIMITED" : " LIMITED";
    char tan[16];
    // Four letters, five digits and a letter make ten characters, which fit the buffer. i = 0
    // gives MUMS10105A and i = 1 gives PNES18024N.
    std::snprintf(tan, sizeof tan, "%s%05d%c", CITIES[i % 6], (i * 7919 + 10105) % 100000,
                  'A' + (i * 13) % 26);
    const char* section = SECTIONS[i % 5];
    std::vector<Row> txns;
    for (int t = 0; t < 2 + (i * 3) % 5; ++t) {
      // Amounts are multiples of 5000 paise, so the division by 100 or 10 for the tax leaves no
      // remainder. For i = 1 and t = 0 the amount is 100000 * 32 = 3200000 and the tax 320000.
      const long long paid = 100000LL * (1 + (i * 31 + t * 17) % 97) + 5000LL * (t % 3);  // paise
      // The std::string makes this a comparison of text; two plain char pointers would compare
      // addresses.
      const long long tax = section == std::string("194C") ? paid / 100 : paid / 10;
      txns.push_back({"", section, fy_date(2015, i + t * 2), "F", fy_date(2015, i + t * 2 + 2), "-",
                      rupees(paid), rupees(tax), rupees(tax)});
    }
    a.push_back(deductor(name, tan, std::move(txns)));
  }
  s.sections.push_back(part("A", std::move(a)));
  s.sections.push_back(part("A1"));
  PartSection a2 =
      part("A2", {{{"", "AK1500721", "PRAKASH NAIDU", "AFRPN6612D", "18-Nov-2015", "3200000.00"},
                   {{"", "KV0031207", "03-Dec-2015", "F", "10-Dec-2015", "0.00", "32000.00"}}}});
  // Takes the place of the longer heading in the layout. The colon ends the word after A2, so
  // heading_letter still reads "A2" from it.
  a2.heading =
      "PART A2: Details of Tax Deducted at Source on Sale of Immovable Property u/s 194IA (For "
      "Seller of "
      "Property)";
  s.sections.push_back(std::move(a2));
  PartSection b = part("B", {deductor("GANGA MOTORS PRIVATE LIMITED", "CHEG04567C",
                                      {{"", "206C", "14-Aug-2015", "F", "22-Sep-2015", "-",
                                        "890000.00", "8900.00", "8900.00"}})});
  // Index 3 is the total that follows serial, name and TAN, so this works only after part has run:
  // 890000.00 becomes 890000.
  b.parties[0].cells[3] =
      whole(b.parties[0].cells[3]);  // the collector's amount prints without decimals
  s.sections.push_back(std::move(b));
  PartSection c = part("C", {},
                       {{"", "0021", "100", "18000.00", "0.00", "540.00", "0.00", "0.00", "0.00",
                         "", "0510308", "14-Dec-2015", "00318", "-"},
                        {"", "0021", "300", "6200.00", "0.00", "186.00", "0.00", "248.00", "0.00",
                         "", "6390009", "29-Jul-2016", "10442", "-"}});
  // Only the first row changes. The second keeps its decimals, so both ways of printing amounts
  // appear in one table.
  c.rows[0][3] = whole(c.rows[0][3]);  // Tax and Total Tax without decimals
  c.rows[0][9] = whole(c.rows[0][9]);
  s.sections.push_back(std::move(c));
  s.sections.push_back(part("D"));
  PartSection e = part("E", {},
                       {{"", "004", "KAVERI ASSET MANAGEMENT COMPANY LIMITED", "12-Oct-2015",
                         "Single", "1", "250000.00", "Cheque", "-"},
                        {"", "001", "SAHYADRI CO-OPERATIVE BANK LIMITED", "31-Mar-2016", "Joint",
                         "2", "1150000.00", "Cash", "-"}});
  // Makes any_layout choose the nine-column AIR table; without it these nine-cell rows would meet
  // the six-column SFT header.
  e.air_form = true;
  s.sections.push_back(std::move(e));
  // Stays empty but still gets a heading of its own, as the heading does not depend on there being
  // transactions.
  PartSection f = part("F");
  f.heading =
      "PART F - Details of Tax Deducted at Source on Sale of Immovable Property u/s 194IA (For "
      "Buyer of "
      "Property)";
  s.sections.push_back(std::move(f));
  PartSection g = part(
      "G",
      {{{"", "2014-15"}, {{"", "PNES10105B", "0.00", "0.00", "0.00", "0.00", "1400.00", "0.00"}}}});
  g.heading = "Part G: TDS Defaults*(Processing of Defaults)";
  s.sections.push_back(std::move(g));
  s.sections.push_back(BackMatter{});
  return s;
}

Statement lettered_2021_short() {
  Statement s = lettered("2021-22", "2020-21", Title::form_26as, "Data updated till 18-Nov-2021");
  // Tax is 7.5% of the amount here, so 22850.00 gives 1713.75 with paise that are not zero.
  s.sections.push_back(part("A", {deductor("SAHYADRI CO-OPERATIVE BANK LIMITED", "PNES10236B",
                                           {credit("194A", "30-Sep-2020", "F", "11-Nov-2020", "-",
                                                   "21400.00", "1605.00", "1605.00"),
                                            credit("194A", "31-Mar-2021", "F", "24-May-2021", "-",
                                                   "22850.00", "1713.75", "1713.75")})}));
  std::vector<Section> rest = empty_lettered_parts(true);
  // Skips the empty Part A at the front of the list, as the filled one is already in place. A1 to
  // H and the back matter follow, which makes 11 sections.
  s.sections.insert(s.sections.end(), rest.begin() + 1, rest.end());
  return s;
}

}  // namespace form26as::gen
