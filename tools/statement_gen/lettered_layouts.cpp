/*
 * Builds the layout tables for the parts named by letter and finds one of them by name.
 * make_layouts fills a vector in the order A to H, lettered_layouts builds it on first use and
 * keeps it, and lettered_layout searches it. Part E has two forms made by part_e: the SFT form
 * sits in the vector, while the AIR form is a separate static that lettered_layout hands out.
 * any_layout asks the numbered parts before the lettered ones. Pointers returned from here lead
 * into statics and stay valid while the program runs normally.
 */
#include "statement_gen/lettered_layouts.h"

namespace form26as::gen {

namespace {

// Both header rows of Part G have the same nine columns and differ only in the second, where one
// prints Financial Year and the other TANs.
HeaderRow g_header(const char* second) {
  return {{"Sr. No."},
          {second},
          {"Short Payment"},
          {"Short Deduction"},
          {"Interest on  TDS Payments Default"},
          {"Interest on  TDS Deduction Default"},
          {"Late Filing Fee u/s 234E"},
          {"Interest u/s 220(2)"},
          {"Total Default"}};
}

// Sets the fields that do not depend on the columns first, then the header and note, where the
// forms differ: nine columns for AIR, six for SFT.
PartLayout part_e(bool air) {
  PartLayout e{"E",
               air ? "Part E - Details of AIR Transaction" : "Part E - Details of SFT Transaction",
               PartKind::flat,
               {},
               {},
               {},
               "",
               0};
  if (air) {
    e.party_header = {{{"Sr. No."},
                       {"Type Of Transaction", "4"},
                       {"Name of AIR Filer"},
                       {"Transaction Date"},
                       {"Single/Joint Party Transaction"},
                       {"Number of Parties"},
                       {"Amount"},
                       {"Mode"},
                       {"Remarks**"}}};
    e.note =
        "Note: Transactions shown here are as reported by the filers of Annual Information Returns "
        "(AIR).";
  } else {
    // Rows of this form need six cells in this order. The AIR form has the party type and number
    // of parties before the amount and the mode after it, so rows cannot be shared between the
    // two.
    e.party_header = {{{"Sr. No."},
                       {"Type Of Transaction", "4"},
                       {"Name of SFT Filer"},
                       {"Transaction Date"},
                       {"Amount (Rs.)"},
                       {"Remarks**"}}};
    e.note =
        "Note: Transactions shown here are as reported by the filers of Statements of Financial "
        "Transactions (SFT).";
  }
  // Equal widths, one for each header cell, so their number follows the header when a column is
  // added. Writer::part passes them straight to open_table, which makes six columns of about
  // 16.67% in the SFT form and nine of about 11.11% in the AIR form.
  e.widths.assign(e.party_header.front().size(), 1.0);
  e.sized_by_content = true;
  return e;
}

// The numbers in an entry are relative column widths, and the spans of a header row must add up to
// as many columns. In Part A the name spans 4 and the other five cells 1 each, which makes 9,
// matching 9 widths and 9 transaction headers. The widths need no common total: those of Part A
// add up to 738, so its 46 becomes about 6.2% of a full-width table.
std::vector<PartLayout> make_layouts() {
  std::vector<PartLayout> v;
  // A deductor's row and its transactions share one set of columns: the name lies over Section to
  // Date of Booking, the TAN over Remarks, and the three totals over the amounts they belong to.
  v.push_back({"A",
               "PART A - Details of Tax Deducted at Source",
               PartKind::block,
               {46, 62, 62, 62, 78, 94, 116, 110, 108},
               {{{"Sr. No."},
                 {"Name of Deductor", "", 4},
                 {"TAN of Deductor"},
                 {"Total Amount Paid/Credited"},
                 {"Total Tax Deducted", "#"},
                 {"Total TDS Deposited"}}},
               {{{"Sr. No."},
                 {"Section", "1"},
                 {"Transaction Date"},
                 {"Status of Booking*"},
                 {"Date of Booking"},
                 {"Remarks**"},
                 {"Amount Paid / Credited"},
                 {"Tax Deducted", "##"},
                 {"TDS Deposited"}}},
               "",
               0});
  // Has no Status of Booking column, so the name spans three columns instead of four and a
  // transaction row has eight cells.
  v.push_back({"A1",
               "PART A1 - Details of Tax Deducted at Source for 15G / 15H",
               PartKind::block,
               {46, 72, 104, 100, 102, 126, 118, 116},
               {{{"Sr. No."},
                 {"Name of Deductor", "", 3},
                 {"TAN of Deductor"},
                 {"Total Amount Paid/Credited"},
                 {"Total Tax Deducted", "#"},
                 {"Total TDS Deposited"}}},
               {{{"Sr. No."},
                 {"Section", "1"},
                 {"Transaction Date"},
                 {"Date of Booking"},
                 {"Remarks**"},
                 {"Amount Paid / Credited"},
                 {"Tax Deducted", "##"},
                 {"TDS Deposited"}}},
               "",
               0});
  // Both header rows have seven cells and no spans, so each party column stands directly above one
  // transaction column. Only this part and F carry a gross total text.
  v.push_back({"A2",
               "PART A2 - Details of Tax Deducted at Source on Sale of Immovable Property u/s "
               "194IA/ TDS on Rent of "
               "Property u/s 194IB / TDS on payment to resident contractors and professionals u/s "
               "194M (For "
               "Seller/Landlord of Property/Payee of resident contractors and professionals)",
               PartKind::block,
               {46, 112, 150, 84, 80, 96, 112},
               {{{"Sr. No."},
                 {"Acknowledgement Number"},
                 {"Name of Deductor"},
                 {"PAN of  Deductor"},
                 {"Transaction Date"},
                 {"Total Transaction Amount"},
                 {"Total TDS Deposited***"}}},
               {{{"Sr. No."},
                 {"TDS Certificate Number"},
                 {"Date of Deposit"},
                 {"Status of Booking*"},
                 {"Date of Booking"},
                 {"Demand Payment"},
                 {"TDS Deposited***"}}},
               "Gross Total Across Deductor(s)",
               5});
  // Same widths and spans as Part A, so transaction rows take the same nine cells in the same
  // order.
  v.push_back({"B",
               "PART B - Details of Tax Collected at Source",
               PartKind::block,
               {46, 62, 62, 62, 78, 94, 116, 110, 108},
               {{{"Sr. No."},
                 {"Name of Collector", "", 4},
                 {"TAN of Collector"},
                 {"Total Amount Paid/Debited"},
                 {"Total Tax Collected", "+"},
                 {"Total TCS Deposited"}}},
               {{{"Sr. No."},
                 {"Section", "1"},
                 {"Transaction Date"},
                 {"Status of Booking*"},
                 {"Date of Booking"},
                 {"Remarks**"},
                 {"Amount Paid/Debited"},
                 {"Tax Collected", "++"},
                 {"TCS Deposited"}}},
               "",
               0});
  // Fourteen narrow columns: most headers wrap over two or three lines.
  v.push_back({"C",
               "PART C - Details of Tax Paid (other than TDS or TCS)",
               PartKind::flat,
               {22, 34, 34, 44, 40, 40, 36, 38, 36, 46, 40, 46, 42, 44},
               {{{"Sr. No."},
                 {"Major Head", "3"},
                 {"Minor Head", "2"},
                 {"Tax"},
                 {"Surcharge"},
                 {"Education Cess"},
                 {"Penalty"},
                 {"Interest"},
                 {"Others"},
                 {"Total Tax"},
                 {"BSR Code"},
                 {"Date of Deposit"},
                 {"Challan Serial  Number"},
                 {"Remarks**"}}},
               {},
               "",
               0});
  // The headings of D and E begin with "Part" where the others have "PART". heading_letter accepts
  // these two spellings and no other, so new heading text has to keep one of them.
  v.push_back({"D",
               "Part D - Details of Paid Refund",
               PartKind::flat,
               {46, 70, 56, 70, 76, 76, 70, 82, 90},
               {{{"Sr. No."},
                 {"Assessment Year"},
                 {"Mode"},
                 {"Refund Issued"},
                 {"Nature of Refund"},
                 {"Amount of Refund"},
                 {"Interest"},
                 {"Date of Payment"},
                 {"Remarks"}}},
               {},
               "",
               0});
  // Listing only the SFT form keeps each letter unique in the vector, which the search in
  // lettered_layout depends on.
  v.push_back(part_e(false));
  // Built like A2, with a last column for amounts deposited other than TDS in both header rows.
  v.push_back(
      {"F",
       "PART F - Details of Tax Deducted at Source on Sale of Immovable Property u/s 194IA/ TDS on "
       "Rent of "
       "Property u/s 194IB /TDS on payment to resident contractors and professionals u/s 194M (For "
       "Buyer/Tenant of Property /Payer of resident contractors and professionals)",
       PartKind::block,
       {40, 100, 112, 78, 70, 82, 90, 110},
       {{{"Sr. No."},
         {"Acknowledgement Number"},
         {"Name Of Deductee"},
         {"PAN of  Deductee"},
         {"Transaction Date"},
         {"Total Transaction Amount"},
         {"Total TDS Deposited***"},
         {"Total Amount Deposited other than TDS", "###"}}},
       {{{"Sr. No."},
         {"TDS Certificate Number"},
         {"Date of Deposit"},
         {"Status of Booking*"},
         {"Date of Booking"},
         {"Demand Payment"},
         {"TDS Deposited***"},
         {"Total Amount Deposited other than TDS", "###"}}},
       "Gross Total Across Deductor(s)",
       5});
  // The one nested part. Its kind makes Writer::part print the INR line above the table and the
  // notes below it.
  v.push_back({"G",
               "PART G - TDS Defaults* (Processing of Statements)",
               PartKind::nested,
               {46, 72, 68, 70, 72, 80, 72, 68, 72},
               {g_header("Financial Year")},
               {g_header("TANs")},
               "",
               0});
  // Flat parts such as this one have a single header row and leave the second list empty, as their
  // rows belong to no party.
  v.push_back({"H",
               "PART H - Details of Turnover as per GSTR-3B",
               PartKind::flat,
               {36, 96, 110, 74, 74, 86, 86},
               {{{"Sr. No."},
                 {"GSTIN"},
                 {"Application Reference Number (ARN)"},
                 {"Date of filing"},
                 {"Return Period"},
                 {"Taxable Turnover"},
                 {"Total Turnover"}}},
               {},
               "",
               0});
  return v;
}

}  // namespace

const std::vector<PartLayout>& lettered_layouts() {
  // Built once, on the first call, and C++ guards that step against concurrent callers. The vector
  // is const, so its elements do not move afterwards.
  static const std::vector<PartLayout> layouts = make_layouts();
  return layouts;
}

const PartLayout* lettered_layout(std::string_view letter, bool air_form) {
  // Checked before the search, which would return the SFT form for "E". For other letters air_form
  // changes nothing.
  if (letter == "E" && air_form) {
    static const PartLayout air = part_e(true);
    return &air;
  }
  // The comparison is exact and case-sensitive: "A1" does not match "A", and "a" or "I" gives
  // null.
  for (const PartLayout& p : lettered_layouts())
    if (p.numeral == letter) return &p;
  return nullptr;
}

const PartLayout* any_layout(std::string_view name, bool air_form) {
  // The numbered tables win if a name is in both, and air_form has no effect on them. A name in
  // neither gives null, which Writer::part turns into a ShapeError.
  if (const PartLayout* p = part_layout(name)) return p;
  return lettered_layout(name, air_form);
}

}  // namespace form26as::gen
