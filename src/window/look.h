// The window's fixed look: colours, the font family, sizes and its fixed texts.
#pragma once

namespace form26as {

// Colours. INDIGO: header and footer bands, browse buttons, table heading; INDIGO_D: those
// under the pointer. BLUE / BLUE_D: the convert button, plain and under the pointer. YELLOW: the
// stripe under the header and the credit label after a run. BG: window and body. CARD: inside of
// the cards, the table and the empty credit label. INK: card titles, entries, credit label.
// CREDIT_ROW / INFO_ROW: rows tagged "credit" / "info".
inline constexpr char INDIGO[] = "#283888";
inline constexpr char INDIGO_D[] = "#1E2A6A";
inline constexpr char BLUE[] = "#0068C8";
inline constexpr char BLUE_D[] = "#0055A6";
inline constexpr char YELLOW[] = "#FFD100";
inline constexpr char BG[] = "#F4F5FA";
inline constexpr char CARD[] = "#FFFFFF";
inline constexpr char INK[] = "#1A1F3D";
inline constexpr char CREDIT_ROW[] = "#E6EEF9";
inline constexpr char INFO_ROW[] = "#FFF6D6";
inline constexpr char BTN_DISABLED[] = "#A9C4E6";  // the convert button while a run lasts
inline constexpr char SOFT_TEXT[] = "#C7CEEC";     // header subtitle, status line
inline constexpr char CARD_BORDER[] = "#D7DBEC";
inline constexpr char ENTRY_BG[] = "#FBFCFF";
inline constexpr char ENTRY_BORDER[] = "#B9C0DA";

// Not FONT: that name is the workbook's, and one program holds both.
inline constexpr char UI_FONT[] = "Segoe UI";

// Sizes in pixels.
inline constexpr int START_W = 760, START_H = 640;
inline constexpr int MIN_W = 700, MIN_H = 600;
inline constexpr int HEADER_H = 88, STRIPE_H = 3, FOOTER_H = 40;
inline constexpr int ROW_H = 26;
inline constexpr int HEADING_H = 30;      // the table's heading row
inline constexpr int TABLE_ROWS = 8;      // rows the table has room for
inline constexpr int TABLE_MIN_ROWS = 3;  // rows still shown when the window is at its smallest
inline constexpr int POLL_MS = 120;

// The summary table's columns: heading, width in pixels.
struct Column {
  const char* heading;
  int width;
};
inline constexpr Column COLUMNS[6] = {
    {"Part", 48}, {"Description", 250},    {"Parties", 60},
    {"Rows", 60}, {"Total (\u20B9)", 120}, {"Nature", 110},
};

// Texts.
inline constexpr char WINDOW_TITLE[] = "Form 26AS  ->  Excel Converter";
inline constexpr char HEADER_TITLE[] = "Form 26AS  \u2192  Excel Converter";
inline constexpr char HEADER_SUBTITLE[] = "Annual Tax Statement  \u2022  part-wise & consolidated";
inline constexpr char STEP1_TITLE[] = "Step 1   \u2022   Select the Form 26AS PDF";
inline constexpr char STEP2_TITLE[] = "Step 2   \u2022   Save the Excel as";
inline constexpr char SUMMARY_TITLE[] = "Summary";
inline constexpr char BROWSE_TEXT[] = "Browse\u2026";
inline constexpr char SAVE_AS_TEXT[] = "Save as\u2026";
inline constexpr char BOOKS_TEXT[] = "Books (optional)";  // the label of Step 1's second row
inline constexpr char CONVERT_TEXT[] = "Convert to Excel";
inline constexpr char WORKING_TEXT[] = "Working\u2026";
inline constexpr char CRAFTED_TEXT[] = "Crafted by Velmaris";
inline constexpr char READY_STATUS[] = "Ready.  Please select a Form 26AS PDF to begin.";
inline constexpr char SELECTED_STATUS[] = "PDF selected.  Click \"Convert to Excel\".";
inline constexpr char RUNNING_STATUS[] = "Reading the PDF and building the Excel\u2026";
inline constexpr char FAILED_STATUS[] = "Could not process the file.";
inline constexpr char DONE_STATUS[] = "Done.  Saved to:  ";
inline constexpr char FALLBACK_NAME[] = "Form26AS.xlsx";
inline constexpr char OPEN_WORKBOOK_TEXT[] = "Open Workbook";  // button of the finished-run box

}  // namespace form26as
