// The window's widgets and where they sit: the header band with its title, the yellow stripe,
// the body with the two step cards (the first with an optional row for the books), the convert
// button and the summary card, and the footer with the status line.
#pragma once

class QLabel;
class QLineEdit;
class QMainWindow;
class QPushButton;
class QTreeWidget;

namespace form26as {

// The parts of a laid-out window that its handlers use. The window owns them all.
struct WindowParts {
  QLineEdit* in_entry = nullptr;        // Step 1: the statement's path
  QPushButton* browse_in = nullptr;     // Step 1: "Browse…"
  QLineEdit* out_entry = nullptr;       // Step 2: the workbook's path
  QPushButton* browse_out = nullptr;    // Step 2: "Save as…"
  QLineEdit* books_entry = nullptr;     // Step 1's second row: the books file, optional
  QPushButton* browse_books = nullptr;  // its own "Browse…"
  QPushButton* convert = nullptr;       // "Convert to Excel"
  QTreeWidget* summary = nullptr;       // the summary table, empty
  QLabel* credit = nullptr;             // the credit label, empty, on the card's colour
  QLabel* status = nullptr;             // the footer's status line, READY_STATUS
};

// Builds the whole content of window as its central widget: names every part for the style
// sheet, sizes the bands and gaps, and gives the window its title, start size and minimum size.
// Connects nothing: the caller connects the buttons. Call it once, on the GUI thread, after the
// style sheet is set (see apply_style). Throws nothing.
WindowParts lay_out(QMainWindow& window);

}  // namespace form26as
