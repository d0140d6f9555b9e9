#include "statement_gen/back_matter_text.h"

namespace form26as::gen {

namespace {

bool has_part(const Statement& s, const std::string& name) {
  for (const Section& sec : s.sections)
    if (sec.kind == Section::part_kind && sec.part.numeral == name) return true;
  return false;
}

bool air_form(const Statement& s) {
  for (const Section& sec : s.sections)
    if (sec.kind == Section::part_kind && sec.part.numeral == "E") return sec.part.air_form;
  return false;
}

BackMatterText numbered(const std::string& document) {
  BackMatterText t;
  t.document = document;
  t.contact = {{"Part of " + document, "Contact in case of any clarification"},
               {"I", "Deductor"},
               {"II", "Deductor"},
               {"III", "Deductor"},
               {"IV", "Deductor"},
               {"V", "Buyer"},
               {"VI", "Collector"},
               {"VII", "Assessing Officer / Bank"},
               {"VIII", "NSDL / E-Filing/ Concerned Bank Branch"},
               {"IX", "E-Filing/ Concerned Bank Branch/Seller"},
               {"X", "Deductor"}};
  t.footnotes = {"# Total Tax Deducted includes TDS, Surcharge and Education Cess",
                 "## Tax Deducted includes TDS, Surcharge and Education Cess",
                 "+ Total Tax Collected includes TCS, Surcharge and Education Cess",
                 "++ Tax Collected includes TCS, Surcharge and Education Cess",
                 "*** Total TDS Deposited excludes amounts deposited as Fees and Interest"};
  t.notes = {"a. Amounts in brackets are reversals (negative entries).",
             "b. Credit of TDS/TCS is subject to verification by the Assessing Officer.",
             "c. Dates are shown as dd-MMM-yyyy."};
  return t;
}

// Parts A to H (H only when the statement has it), the marks of their headers, notes that name
// parts in the middle of their sentences, and the code tables the headers' marks point to.
BackMatterText lettered(const Statement& s, const std::string& document) {
  BackMatterText t;
  t.document = document;
  t.contact = {{"Part of " + document, "Contact in case of any clarification"},
               {"A", "Deductor"},
               {"A1", "Deductor"},
               {"A2", "Deductor"},
               {"B", "Collector"},
               {"C", "Assessing Officer / Bank"},
               {"D", "Assessing Officer / Income Tax Department (ITD)"},
               {"E", "Filer of the statement or return (SFT / AIR)"},
               {"F", "NSDL / Concerned Bank Branch"},
               {"G", "Deductor"}};
  if (has_part(s, "H")) t.contact.push_back({"H", "GSTN / Concerned GST Office"});
  t.footnotes = {
      "# Total Tax Deducted includes TDS, Surcharge and Education Cess",
      "## Tax Deducted includes TDS, Surcharge and Education Cess",
      "+ Total Tax Collected includes TCS, Surcharge and Education Cess",
      "++ Tax Collected includes TCS, Surcharge and Education Cess",
      "*** Total TDS Deposited excludes amounts deposited as Fees and Interest",
      "### Total Amount Deposited other than TDS includes Fees, Interest and other amounts",
      "1 Sections are listed in the table of sections below",
      "2 Minor Heads are listed in the table of minor heads below",
      "3 Major Heads are listed in the table of major heads below",
      "4 Types of transaction are listed in the table of transaction types below"};
  t.notes = {
      "a. Reversals are shown with a leading minus sign, as in -1250.00.",
      "b. In Part C, details of tax paid are shown as given in the challans deposited at the bank.",
      "c. Tax Credits appearing in Part A, A1, A2 and B of the " + document +
          " are based on the statements filed by the deductors and collectors.",
      "d. Defaults in Part G come from processing of TDS statements; log on to TRACES for details.",
      "e. Dates are shown as dd-MMM-yyyy."};
  t.references.push_back({"Sections",
                          {140, 425},
                          {{"Section", "Description"},
                           {"192", "Salary"},
                           {"194A", "Interest other than Interest on securities"},
                           {"194C", "Payments to contractors and sub-contractors"},
                           {"194H", "Commission or brokerage"},
                           {"194IA", "TDS on Sale of immovable property"},
                           {"194J", "Fees for professional or technical services"},
                           {"206CL", "Collection at source on sale of motor vehicle"}}});
  t.references.push_back({"Minor Head",
                          {140, 425},
                          {{"Minor Head", "Description"},
                           {"100", "Advance Tax"},
                           {"300", "Self Assessment Tax"},
                           {"400", "Tax on Regular Assessment"}}});
  t.references.push_back({"Major Head",
                          {140, 425},
                          {{"Major Head", "Description"},
                           {"0020", "Corporation Tax"},
                           {"0021", "Income Tax (Other than Companies)"}}});
  if (air_form(s))
    t.references.push_back({"Type of Transaction",
                            {140, 425},
                            {{"Code", "Description"},
                             {"001", "Cash deposits of Rs 10,00,000 or more in a year"},
                             {"004", "Investment of Rs 2,00,000 or more in mutual fund units"},
                             {"005", "Purchase of immovable property of Rs 30,00,000 or more"}}});
  else
    t.references.push_back({"Type of Transaction",
                            {140, 425},
                            {{"Code", "Description"},
                             {"SFT-003", "Cash deposits in one or more accounts"},
                             {"SFT-005", "Time deposits"},
                             {"SFT-012", "Purchase or sale of immovable property"}}});
  return t;
}

}  // namespace

BackMatterText back_matter_text(const Statement& s) {
  const std::string document = s.title == Title::form_26as ? "Form 26AS" : "Annual Tax Statement";
  BackMatterText t = s.layout == Layout::lettered ? lettered(s, document) : numbered(document);
  t.booking = {
      {"Legend", "Description", "Definition"},
      {"U", "Unmatched",
       "The deductor has not deposited the tax, or the payment particulars given are wrong."},
      {"M", "Matched",
       "The deductor has deposited the tax and the particulars agree with the bank's."},
      {"P", "Provisional",
       "Credit is provisional; applies only to statements filed by Government deductors."},
      {"F", "Final",
       "For non-government deductors: the bank's payment details agree with the statement."},
      {"O", "Overbooked",
       "The payment agrees with the deposit, but the statement claims more than was deposited."},
      {"Z", "Mismatch", "Not credited because of a mismatch."}};
  t.remarks = {{"Legend", "Description"},
               {"'A'", "Challan corrected after upload by the bank"},
               {"'B'", "TDS / TCS statement corrected by the deductor"},
               {"'F'", "Certificate for lower or no deduction u/s 197"},
               {"'T'", "Transporter"}};
  t.glossary = {{"Abbreviation", "Description"},
                {"AY", "Assessment Year"},
                {"TDS", "Tax Deducted at Source"},
                {"TCS", "Tax Collected at Source"}};
  return t;
}

}  // namespace form26as::gen
