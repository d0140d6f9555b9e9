// Hand-made part rows shaped like the basic sample statement, as the reader gathers them.
#pragma once

#include "helpers.h"

namespace form26as::testing {

// Each deductor has a summary row followed by its own detail header and bookings, and the
// numbering of bookings restarts at 1. The amounts agree at each level: 12,500 + 11,800 = 24,300
// for the first deductor, 8,50,000 + 2,40,000 = 10,90,000 for the second, and together 11,14,300
// in the Gross Total. Change a booking only along with its summary row and the Gross Total, in the
// tax columns too.
inline const std::vector<RawRow> PART_I_ROWS = {
    row({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid / Credited",
         "Total Tax Deducted #", "Total TDS Deposited"}),
    row({"1", "ICICI BANK LIMITED", "MUMI10105E", "24,300.00", "2,430.00", "2,430.00"}),
    row({"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
         "Remarks**", "Amount Paid / Credited", "Tax Deducted ##", "TDS Deposited"}),
    row({"1", "194A", "31-Mar-2025", "F", "15-May-2025", "-", "12,500.00", "1,250.00", "1,250.00"}),
    row({"2", "194A", "30-Sep-2024", "F", "10-Nov-2024", "-", "11,800.00", "1,180.00", "1,180.00"}),
    row({"Sr. No.", "Name of Deductor", "TAN of Deductor", "Total Amount Paid / Credited",
         "Total Tax Deducted #", "Total TDS Deposited"}),
    row({"2", "INFOSYS LIMITED", "BLRI01234F", "10,90,000.00", "54,500.00", "54,500.00"}),
    row({"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
         "Remarks**", "Amount Paid / Credited", "Tax Deducted ##", "TDS Deposited"}),
    row({"1", "192", "31-Mar-2025", "F", "20-May-2025", "-", "8,50,000.00", "42,500.00",
         "42,500.00"}),
    row({"2", "192", "31-Dec-2024", "F", "25-Jan-2025", "-", "2,40,000.00", "12,000.00",
         "12,000.00"}),
    row({"Gross Total", "", "", "11,14,300.00", "56,930.00", "56,930.00"}),
};

// The basic sample statement's part rows.
inline PartRows basic_rows() {
  PartRows rows;
  rows["I"] = PART_I_ROWS;
  // One collector with two bookings and no Gross Total row. The bookings add up to the summary
  // row: 12,50,000 + 7,60,000 = 20,10,000 paid and 12,500 + 38,000 = 50,500 collected.
  rows["VI"] = {
      row({"Sr. No.", "Name of Collector", "TAN of Collector", "Total Amount Paid/ Debited",
           "Total Tax Collected +", "Total TCS Deposited"}),
      row({"1", "MARUTI SUZUKI INDIA LIMITED", "DELM01234G", "20,10,000.00", "50,500.00",
           "50,500.00"}),
      row({"Sr. No.", "Section 1", "Transaction Date", "Status of Booking*", "Date of Booking",
           "Remarks**", "Amount Paid/Debited", "Tax Collected ++", "TCS Deposited"}),
      row({"1", "206CL", "12-Aug-2024", "F", "20-Sep-2024", "-", "12,50,000.00", "12,500.00",
           "12,500.00"}),
      row({"2", "206CQ", "05-Jan-2025", "F", "18-Feb-2025", "-", "7,60,000.00", "38,000.00",
           "38,000.00"}),
  };
  // Both levels share one header here. A year row has an empty TANs cell, and the TAN rows below
  // it have an empty year and restart their numbering. The TAN rows break down their year, as
  // 1,030 + 515 = 1,545 for 2022-23, so adding every row would count each default twice.
  rows["X"] = {
      row({"Sr. No.", "Financial Year", "Short Payment", "Short Deduction/ Collection",
           "Interest on TDS/ TCS Payments Default",
           "Interest on TDS/TCS Deduction/ Collection Default", "Late Filing Fee u/ s 234E",
           "Interest u/s 220(2)", "Total Default", "TANs"}),
      row({"1", "2023-24", "0.00", "0.00", "0.00", "0.00", "200.00", "0.00", "200.00", ""}),
      row({"1", "", "0.00", "0.00", "0.00", "0.00", "200.00", "0.00", "200.00", "PNEA12345B"}),
      row({"2", "2022-23", "1,500.00", "0.00", "45.00", "0.00", "0.00", "0.00", "1,545.00", ""}),
      row({"1", "", "1,000.00", "0.00", "30.00", "0.00", "0.00", "0.00", "1,030.00", "PNEA12345B"}),
      row({"2", "", "500.00", "0.00", "15.00", "0.00", "0.00", "0.00", "515.00", "PNEA54321C"}),
  };
  return rows;
}

}  // namespace form26as::testing
