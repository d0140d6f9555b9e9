// The main window: two path entries, the convert button, the summary table and the credit label.
// Its Qt timer drives a RunController, so the conversion runs off the GUI thread while the window
// shows the page progress; the result lands in the table, the credit label, the status line and
// a message box that offers to open the workbook. A statement dropped onto the window is taken
// as if chosen with "Browse…".
#pragma once

#include <QMainWindow>
#include <QString>
#include <optional>

#include "window/run_controller.h"
#include "window/services.h"
#include "window/window_layout.h"

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace form26as {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Builds the window with its style and layout; shows nothing yet. Also sets the application's
  // style to Fusion (see apply_style). Needs a QApplication; GUI thread only, like every member.
  // services.convert runs on worker threads, everything else in services on the GUI thread with
  // this window as the parent; the window keeps its own copy of services.
  explicit MainWindow(Services services, QWidget* parent = nullptr);

  // "Browse…": asks for the statement PDF. A chosen path goes into the Step 1 entry, and also its
  // default workbook path into the Step 2 entry when that is empty; the status line says a PDF is
  // selected. Cancelling changes nothing.
  void browse_in();

  // "Save as…": asks where to save the workbook, suggesting the last piece of the Step 2 path (of
  // the input's default path, or of FALLBACK_NAME, when that entry is empty). A chosen path
  // replaces the Step 2 entry.
  void browse_out();

  // The books row's "Browse…": asks for a books file (CSV, TSV, XLSX, XLS); a chosen path goes
  // into the books entry. Cancelling changes nothing. A run with a path there reconciles the
  // statement with those books (tolerance ₹ 1.00); a blank entry converts the statement alone.
  void browse_books();

  // "Convert to Excel": with a blank Step 1 entry, only warns. Otherwise puts the trimmed output
  // path (the input's default when blank) into the Step 2 entry, clears the last result, disables
  // the button and starts a run; the outcome arrives through the timer (a box either way), or at
  // once as a failure when no worker thread can be had. Call it only while the button is
  // enabled: a second run at once would share the first one's queue.
  void start();

  // Whether a conversion worker has not finished, also after its outcome stopped mattering.
  // Closing the window does not stop a worker: a program that ends while this is true must not
  // run static destructors the worker may still use (see run_gui).
  bool busy() const;

  // The parts tests drive and read; the window owns them.
  QLineEdit* in_entry() const { return parts_.in_entry; }
  QLineEdit* out_entry() const { return parts_.out_entry; }
  QLineEdit* books_entry() const { return parts_.books_entry; }
  QPushButton* convert_button() const { return parts_.convert; }
  QTreeWidget* summary_table() const { return parts_.summary; }
  QLabel* credit_label() const { return parts_.credit; }
  QLabel* status_line() const { return parts_.status; }
  const RunController& runs() const { return runs_; }

 protected:
  // A drag over the window (its entries included) is accepted, as a copy, only when it carries
  // exactly one local regular file whose name ends in ".pdf" (any case), the source allows a copy
  // and "Browse…" is enabled. Dropping it selects the file just as browse_in does with the same
  // path; any other drop changes nothing. A drop during a run selects the statement for the next
  // run, as "Browse…" does then.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void select_statement(const QString& path);  // browse_in's work once a path is chosen
  // The statement a drag would drop, when the window takes it now (see dragEnterEvent).
  std::optional<QString> droppable(const QDropEvent& event) const;
  void poll();  // one look at the run; looks again POLL_MS later until it is over
  void look_again_later();
  void show_failure(const std::string& text);
  void show_result(const RunPoll& done);
  void ready_for_next_run();

  Services services_;
  WindowParts parts_;
  RunController runs_;
};

}  // namespace form26as
