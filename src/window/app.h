// The main window: two path entries, the convert button, the summary table and the credit label.
// Conversions run on a detached worker thread; _poll takes their results on the main thread.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>
#include <string>

#include "window/services.h"
#include "window/work_queue.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace form26as {

class App : public QMainWindow {
  Q_OBJECT

 public:
  explicit App(Services services, QWidget* parent = nullptr);

  void browse_in();   // "Browse…": choose the statement PDF
  void browse_out();  // "Save as…": choose the workbook path
  void start();       // "Convert to Excel": check the input and start a run
  void _poll();       // takes a worker result, or looks again in POLL_MS

  using Secret = std::optional<std::string>;  // a statement's password, if any

  // The body of a worker thread: runs the conversion, puts exactly one result on q, and wipes
  // the password once the conversion has returned.
  static void _work(std::shared_ptr<WorkQueue> q, ConvertFn convert, std::string inp,
                    std::string out, std::shared_ptr<Secret> password);

  // Whether a worker has not finished yet.
  bool busy() const;

  QLineEdit* in_path = nullptr;   // the Step 1 entry holds the input path
  QLineEdit* out_path = nullptr;  // the Step 2 entry holds the output path
  QLabel* status = nullptr;       // the footer's status line
  std::shared_ptr<WorkQueue> q;
  QPushButton* btn = nullptr;
  QTreeWidget* tree = nullptr;
  QLabel* credit_lbl = nullptr;

 private:
  void _styles();
  void _header();
  void _body();
  void _footer();
  QWidget* _card(QWidget* parent);
  void _run(std::optional<std::string>& password);  // starts a worker; wipes password
  void _failed(const std::string& text);
  void _done(const WorkerResult& done);
  void _credit_look(const char* background);

  Services services;
  QVBoxLayout* column = nullptr;  // header, stripe, body, footer
  std::string run_in, run_out;    // the paths of the run in progress
};

// Builds the window with the given services on a new QApplication and runs it until closed.
int run_gui(Services services);

// The program: the window with Qt's dialogs and the real conversion.
void launch_gui();

}  // namespace form26as
