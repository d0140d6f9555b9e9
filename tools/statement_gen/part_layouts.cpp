/*
 * Builds the constant tables that describe the grid of each numbered part, and finds them by
 * numeral. make_layouts fills the vector, part_layouts keeps a single copy of it, and part_layout
 * returns pointers into that copy. The number of widths is the number of grid columns, so the
 * spans of a party header must add up to it. party_spans derives the party row's cells from that
 * same header, which keeps the two in step.
 */
#include "statement_gen/part_layouts.h"

namespace form26as::gen {

namespace {

// Part X's year and TAN headers differ in the second cell alone. Every cell has span 1, so year
// rows and TAN rows line up column by column.
HeaderRow x_header(const char* second) {
  return {{"Sr. No."},
          {second},
          {"Short Payment"},
          {"Short Deduction/Collection"},
          {"Interest on  TDS/TCS Payments Default"},
          {"Interest on TDS/TCS Deduction/Collection Default"},
          {"Late Filing Fee u/s 234E"},
          {"Interest u/s 220(2)"},
          {"Total Default"}};
}

// Entries are filled by position, so the order of PartLayout's fields matters; note and
// sized_by_content keep their defaults. A header cell takes text, mark, column span and row span,
// so a spanned cell without a mark has to pass "" first.
std::vector<PartLayout> make_layouts() {
  std::vector<PartLayout> v;
  // The party header covers the nine columns as 1 + 4 + 1 + 1 + 1 + 1. Counted from 0, the party
  // totals are cells 3, 4 and 5 and the transaction amounts cells 6, 7 and 8; add_up relies on
  // these positions.
  v.push_back({"I",
               "PART-I - Details of Tax Deducted at Source",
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
  // Without a status column there are eight columns, so the name spans 3 and the transaction
  // amounts sit in cells 5, 6 and 7.
  v.push_back({"II",
               "PART-II-Details of Tax Deducted at Source for 15G / 15H",
               PartKind::block,
               {46, 72, 104, 100, 102, 126, 118, 116},
               {{{"Sr. No."},
                 {"Name of Deductor", "", 3},
                 {"TAN of Deductor"},
                 {"Total Amount Paid / Credited"},
                 {"Total Tax Deducted", "#"},
                 {"Total TDS Deposited"}}},
               {{{"Sr. No."},
                 {"Section", "1"},
                 {"Transaction Date"},
                 {"Date of Booking"},
                 {"Remarks**"},
                 {"Amount Paid/Credited"},
                 {"Tax Deducted", "##"},
                 {"TDS Deposited"}}},
               "",
               0});
  v.push_back({"III",
               "PART-III - Details of Transactions under Proviso to section 194B/First Proviso to "
               "sub-section (1) "
               "of section 194R/ Proviso to sub-section(1) of section 194S/Sub-section (2) of "
               "section 194BA",
               PartKind::block,
               {62, 110, 118, 130, 120, 190},
               {{{"Sr. No."},
                 {"Name of Deductor", "", 3},
                 {"TAN of Deductor"},
                 {"Total Amount Paid/Credited"}}},
               {{{"Sr. No."},
                 {"Section", "1"},
                 {"Transaction Date"},
                 {"Status of Booking*"},
                 {"Remarks**"},
                 {"Amount Paid/Credited"}}},
               "",
               0});
  // The gross label covers 1 + 1 + 2 + 1 + 1 = 6 of the 8 columns, up to the transaction date, and
  // leaves 2 for the sums. Because the name spans 2, party cells 5 and 6 stand above transaction
  // cells 6 and 7.
  v.push_back({"IV",
               "PART-IV -Details of Tax Deducted at Source u/s 194IA/ 194IB / 194M/ 194S (For "
               "Seller/Landlord of "
               "Property/Contractors or Professionals/ Seller of Virtual Digital Asset)",
               PartKind::block,
               {46, 108, 64, 112, 96, 96, 138, 130},
               {{{"Sr. No."},
                 {"Acknowledgement Number"},
                 {"Name of Deductor", "", 2},
                 {"PAN of  Deductor"},
                 {"Transaction Date"},
                 {"Total Transaction Amount"},
                 {"Total TDS Deposited***"}}},
               {{{"Sr. No."},
                 {"TDS Certificate Number"},
                 {"Section", "1"},
                 {"Date of Deposit"},
                 {"Status of Booking*"},
                 {"Date of Booking"},
                 {"Demand Payment"},
                 {"TDS Deposited***"}}},
               "Gross Total Across Deductor(s)",
               6});
  // Serial number and status have row span 2, so the second header row lists just the four challan
  // columns between them. The gross label takes 5 of 6 columns and leaves one amount.
  v.push_back(
      {"V",
       "PART-V - Details of Transactions under Proviso to sub-section (1) of section 194S as per "
       "Form-26QE "
       "(For Seller of Virtual Digital Asset)",
       PartKind::block,
       {56, 128, 252, 118, 120, 126},
       {{{"Sr. No."},
         {"Acknowledgement Number"},
         {"Name of Buyer"},
         {"PAN of  Buyer"},
         {"Transaction Date"},
         {"Total Transaction Amount"}}},
       {{{"Sr. No ", "", 1, 2},
         {"Challan Details mentioned in the Statement", "", 4},
         {"Status of Booking*", "", 1, 2}},
        {{"BSR Code"}, {"Date of Deposit"}, {"Challan Serial Number"}, {"Total Tax Amount"}}},
       "Gross Total Across Buyer(s)",
       5});
  // The columns and spans match Part I's, which lets add_up handle both in one branch. Moving a
  // column in one part alone would break that.
  v.push_back({"VI",
               "PART-VI-Details of Tax Collected at Source",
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
  // A flat part keeps its table header in party_header. part_grid_rows does not use txn_header for
  // this kind, so it stays empty.
  v.push_back({"VII",
               "PART-VII- Details of Paid Refund (For which source is CPC TDS. For other details "
               "refer AIS at "
               "E-filing portal)",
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
  // One amount more than Part IV: the label's 6 of 9 columns leave 3 gross amounts. They come from
  // party cells 5, 6 and 7, while a transaction has its last two amounts in cells 7 and 8.
  v.push_back({"VIII",
               "PART-VIII-Details of Tax Deducted at Source u/s 194IA/ 194IB /194M/194S (For "
               "Buyer/Tenant of "
               "Property /Person making payment to contractors or Professionals / Buyer of Virtual "
               "Digital Asset)",
               PartKind::block,
               {38, 100, 68, 86, 78, 86, 100, 100, 110},
               {{{"Sr. No."},
                 {"Acknowledgement Number"},
                 {"Name Of Deductee", "", 2},
                 {"PAN of  Deductee"},
                 {"Transaction Date"},
                 {"Total Transaction Amount"},
                 {"Total TDS Deposited***"},
                 {"Total Amount Deposited other than TDS", "###"}}},
               {{{"Sr. No."},
                 {"TDS Certificate Number"},
                 {"Section", "1"},
                 {"Date of Deposit"},
                 {"Status of Booking*"},
                 {"Date of Booking"},
                 {"Demand Payment"},
                 {"TDS Deposited***"},
                 {"Total Amount Deposited other than TDS", "###"}}},
               "Gross Total Across Deductee(s)",
               6});
  // The second header row repeats the headings beside the challan group, where Part V uses row
  // spans. Both rows therefore cover all eight columns: 1 + 4 + 1 + 1 + 1, then eight single
  // cells.
  v.push_back({"IX",
               "PART-IX - Details of Transactions/Demand Payments under Proviso to sub-section (1) "
               "of section 194S "
               "as per Form 26QE (For Buyer of Virtual Digital Asset)",
               PartKind::block,
               {46, 100, 94, 94, 94, 94, 82, 126},
               {{{"Sr. No."},
                 {"Acknowledgement Number"},
                 {"Name of Seller", "", 2},
                 {"PAN of  Seller"},
                 {"Transaction Date"},
                 {"Total Transaction Amount"},
                 {"Total Amount Deposited other than TDS", "###"}}},
               {{{"Sr. No"},
                 {"Challan Details", "", 4},
                 {"Status of Booking*"},
                 {"Demand Payment"},
                 {"Total Amount Deposited other than TDS", "###"}},
                {{"Sr. No."},
                 {"BSR Code"},
                 {"Date of Deposit"},
                 {"Challan Serial Number"},
                 {"Total Tax Amount"},
                 {"Status of Booking*"},
                 {"Demand Payment"},
                 {"Total Amount Deposited other than TDS", "###"}}},
               "Gross Total Across Seller(s)",
               6});
  // Here party_header is the year header and txn_header the TAN header.
  v.push_back({"X",
               "PART X-TDS/TCS Defaults* (Processing of Statements)",
               PartKind::nested,
               {46, 72, 68, 70, 72, 80, 72, 68, 72},
               {x_header("Financial Year")},
               {x_header("TANs")},
               "",
               0});
  return v;
}

}  // namespace

// The static is built on the first call and never changed, so pointers from part_layout stay valid
// while the program runs.
const std::vector<PartLayout>& part_layouts() {
  static const std::vector<PartLayout> layouts = make_layouts();
  return layouts;
}

// The match is exact: "IV" is found, while "iv" and the lettered "A" give null.
const PartLayout* part_layout(std::string_view numeral) {
  for (const PartLayout& p : part_layouts())
    if (p.numeral == numeral) return &p;
  return nullptr;
}

std::vector<int> party_spans(const PartLayout& layout) {
  std::vector<int> spans;
  for (const HeaderCell& c : layout.party_header.back()) spans.push_back(c.col_span);
  return spans;
}

}  // namespace form26as::gen
