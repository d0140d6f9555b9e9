// The statement PDF generator: draws Form 26AS-shaped statements with cairo and tells what a
// correct reader must gather from them. Include this one header.
//
// Guide for tests
// ---------------
// A preset, drawn and compared with what the reader gathers:
//
//   #include "statement_gen/statement_gen.h"
//   using namespace form26as::gen;
//
//   Statement s = basic_statement();                   // or large_statement(2000),
//   reconcile_statement() DrawResult r = draw_statement(s, "/tmp/basic.pdf"); // r.expected ==
//   expected_rows(s) const std::vector<ReadRow>& rows = r.expected.part_rows.at("I");
//   // rows[0] = {"Sr. No.", "Name of Deductor", nullopt, nullopt, nullopt, "TAN of Deductor",
//   //            "Total Amount Paid/ Credited", "Total Tax Deducted #", "Total TDS Deposited"}
//   // r.expected.meta.at("PAN") == "ABCPK1234D"; r.expected.pages == 3
//
// A custom statement (header details, parts, free lines, a grid of your own, the back matter):
//
//   Statement s;
//   s.data_updated = "Data updated till\n3-Aug-2024";   // date on the next line
//   PartSection one;
//   one.numeral = "I";
//   one.parties.push_back({{"1", "MADE UP TRADERS LIMITED", "PNEM12345A", "1000.00", "100.00",
//   "100.00"},
//                          {{"1", "194C", "01-Apr-2024", "F", "12-May-2024", "-", "1000.00",
//                          "100.00", "100.00"}}});
//   s.sections.push_back(one);
//   s.sections.push_back(TextSection{{"PART-B something"}});          // no numeral: changes
//   nothing s.sections.push_back(TextSection{{"PART-XI Extra"}});             // heading of a part
//   "XI" Grid g; g.widths = {100, 100}; g.rows = {GridRow{{GridCell{"Sr. No."},
//   GridCell{"Value"}}}, GridRow{{GridCell{"1"}, GridCell{"x"}}}};
//   s.sections.push_back(GridSection{g});                              // gathered under "XI"
//   PartSection seven;                                                  // an empty part
//   seven.numeral = "VII";
//   s.sections.push_back(seven);
//   s.sections.push_back(BackMatter{});                                // "Contact Information" ...
//   Expected e = draw_statement(s, path, {RuleStyle::filled}).expected;
//
// Row lengths per part (cells of a party row / a transaction row): I 6/9, II 6/8, III 4/6,
// IV 7/8, V 6/6, VI 6/9, VII -/9 (PartSection::rows), VIII 8/9, IX 7/8, X 9/9 (parties are years,
// transactions are TAN rows). Gross Total amounts (PartSection::gross): IV 2, V 1, VIII 3, IX 2.
//
// Lettered statements (Parts A to H, AY 2022-23 and earlier): Statement::layout = Layout::lettered
// (the back matter's contact rows A..H), Statement::title picks "Annual Tax Statement" or
// "Form 26AS"; parts are named by letter: A 6/9, A1 6/8, A2 7/7, B 6/9, C -/14, D -/9,
// E -/6 (-/9 with PartSection::air_form), F 8/8, G 9/9 (years and TAN rows), H -/7. Gross Total
// amounts: A2 2, F 3. add_up(part) fills in serial numbers and sums (part_totals.h):
//
//   Statement s = lettered_2023();                     // or lettered_2016(), lettered_2021_short()
//   Expected e = expected_rows(s);                     // e.layout == "lettered"
//   e.part_rows.at("A2").back()[0] == "Gross Total Across Deductor(s)"
//
// Placing things exactly (low-level): every drawing reports where it landed, in points from the
// page's top. A text line's top is its box top (baseline - ascent, as MuPDF measures a line); a
// grid's top is its top rule's centre line.
//
//   Canvas c("/tmp/x.pdf");                         // CanvasOptions{RuleStyle::filled} for
//   rectangles c.begin_page(); TextBox h = c.text("PART-I - Details", 10, 100, TextStyle{7, true});
//   GridBox t = c.grid(g, 10, h.top);               // table top == heading top
//   c.finish();
//
// Equal tops in a whole statement: TextSection{{"PART-VII- Details"}} with advance = false, then
// a GridSection whose first row is empty (GridRow{} with min_height 14): readers group a page's
// glyphs into lines by height band, so cell text beside the heading would join its line.
//
// Columns: on each page a grid's rows read with only the columns whose edges some cell of that
// page's piece uses (a piece holding only a party header and party row reads 6 cells in Part I).
//
// Variants: a page with no tables (Statement::page_header = false and only TextSections); pages
// rotated by rotate_pages() (qpdf --rotate=+90:N, cairo cannot set /Rotate); encrypted copies by
// encrypt_pdf() (qpdf --encrypt, AES-256); page_count() via qpdf --show-npages.
//
// Limits: the reader's heading and stop rules are applied to free text lines only (grid cell
// text starting with "PART" or "Contact Information" is not treated as a line); the date of
// "Data updated till" is looked for in page 1's free text lines, top to bottom.
#pragma once

#include "statement_gen/canvas.h"
#include "statement_gen/draw_statement.h"
#include "statement_gen/headings.h"
#include "statement_gen/html_view.h"
#include "statement_gen/lettered_layouts.h"
#include "statement_gen/lettered_presets.h"
#include "statement_gen/part_layouts.h"
#include "statement_gen/part_totals.h"
#include "statement_gen/pdf_tools.h"
#include "statement_gen/presets.h"
#include "statement_gen/producers.h"
#include "statement_gen/statement.h"
