#include "window/main_window.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <optional>
#include <utility>

#include "text/text.h"
#include "window/format.h"
#include "window/look.h"
#include "window/style_sheet.h"
#include "window/summary_card.h"

namespace form26as {

namespace {

QString qt_text(const std::string& text) {
  return QString::fromStdString(text);
}

std::string trimmed(const QString& text) {
  return std::string(trim(text.toStdString()));
}

// The statement a drag carries: one local regular file named "….pdf" in any case. Any other
// file is refused at once, while the pointer still shows it cannot be dropped, rather than left to
// fail on conversion: a file dragged by mistake (say, the workbook of the last run, which lies
// beside its statement) would otherwise replace the statement already chosen. "Browse…" still
// reaches a statement saved without the suffix.
std::optional<QString> dragged_statement(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls[0].isLocalFile()) return std::nullopt;
  QString path = urls[0].toLocalFile();
  if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) || !QFileInfo(path).isFile())
    return std::nullopt;
  return path;
}

}  // namespace

MainWindow::MainWindow(Services services, QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      runs_(services_.convert, [this](bool again) { return services_.ask_password(this, again); }) {
  apply_style(*this);
  parts_ = lay_out(*this);
  connect(parts_.browse_in, &QPushButton::clicked, this, &MainWindow::browse_in);
  connect(parts_.browse_out, &QPushButton::clicked, this, &MainWindow::browse_out);
  connect(parts_.browse_books, &QPushButton::clicked, this, &MainWindow::browse_books);
  connect(parts_.convert, &QPushButton::clicked, this, &MainWindow::start);
  // Drops land on the window, whatever is under the pointer: an entry would otherwise take a
  // dragged file as text and paste its URL into what is typed there.
  setAcceptDrops(true);
  parts_.in_entry->setAcceptDrops(false);
  parts_.out_entry->setAcceptDrops(false);
  parts_.books_entry->setAcceptDrops(false);
}

void MainWindow::browse_books() {
  QString chosen = services_.open_books(this);
  if (!chosen.isEmpty()) parts_.books_entry->setText(chosen);
}

void MainWindow::browse_in() {
  QString chosen = services_.open_pdf(this);
  if (!chosen.isEmpty()) select_statement(chosen);
}

void MainWindow::select_statement(const QString& path) {
  parts_.in_entry->setText(path);
  if (parts_.out_entry->text().isEmpty())
    parts_.out_entry->setText(qt_text(services_.default_out(path.toStdString())));
  parts_.status->setText(SELECTED_STATUS);
}

std::optional<QString> MainWindow::droppable(const QDropEvent& event) const {
  // A copy: the file is only read where it lies, and a move could lead the source to delete it.
  if (!parts_.browse_in->isEnabled() || !(event.possibleActions() & Qt::CopyAction))
    return std::nullopt;
  return dragged_statement(event.mimeData());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (droppable(*event)) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  std::optional<QString> path = droppable(*event);
  if (!path) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  select_statement(*path);
}

void MainWindow::browse_out() {
  std::string base = parts_.out_entry->text().toStdString();
  if (base.empty()) {
    QString in = parts_.in_entry->text();
    base = in.isEmpty() ? std::string(FALLBACK_NAME) : services_.default_out(in.toStdString());
  }
  QString chosen = services_.save_xlsx(this, qt_text(suggested_name(base)));
  if (!chosen.isEmpty()) parts_.out_entry->setText(chosen);
}

void MainWindow::start() {
  std::string in = trimmed(parts_.in_entry->text());
  if (in.empty()) {
    services_.warning(this, QStringLiteral("No file"),
                      QStringLiteral("Please select a Form 26AS PDF first."));
    return;
  }
  std::string out = trimmed(parts_.out_entry->text());
  if (out.empty()) out = services_.default_out(in);
  parts_.out_entry->setText(qt_text(out));
  const std::string books = trimmed(parts_.books_entry->text());
  if (books.empty()) {
    runs_.use(services_.convert);
  } else {
    BooksRequest request;
    request.file = books;
    runs_.use(services_.convert_with_books(request));
  }
  parts_.convert->setEnabled(false);
  parts_.convert->setText(WORKING_TEXT);
  parts_.status->setText(RUNNING_STATUS);
  parts_.summary->clear();
  parts_.credit->setText(QString());
  paint_credit(*parts_.credit, CARD);
  if (std::optional<std::string> no_thread = runs_.start(in, out)) {
    show_failure(*no_thread);
    return;
  }
  look_again_later();
}

bool MainWindow::busy() const {
  return runs_.busy();
}

void MainWindow::look_again_later() {
  QTimer::singleShot(POLL_MS, this, &MainWindow::poll);
}

void MainWindow::poll() {
  RunPoll found = runs_.poll();  // may ask for a password in a modal dialog
  switch (found.state) {
    case RunPoll::State::waiting:
      // Show the page progress, unless the user has since picked another file.
      if (parts_.status->text().startsWith(QString::fromUtf8(RUNNING_STATUS)))
        parts_.status->setText(qt_text(running_status(found.pages_read, found.page_count)));
      look_again_later();
      return;
    case RunPoll::State::retrying:
      look_again_later();
      return;
    case RunPoll::State::failed:
      show_failure(found.failure);
      return;
    case RunPoll::State::done:
      show_result(found);
      return;
  }
}

void MainWindow::ready_for_next_run() {
  parts_.convert->setEnabled(true);
  parts_.convert->setText(CONVERT_TEXT);
}

void MainWindow::show_failure(const std::string& text) {
  ready_for_next_run();
  parts_.status->setText(FAILED_STATUS);
  services_.error(this, QStringLiteral("Conversion failed"), qt_text(text));
}

void MainWindow::show_result(const RunPoll& done) {
  ready_for_next_run();
  show_summary(*parts_.summary, done.result.rows);
  parts_.credit->setText(qt_text(credit_label_text(*done.result.layout, done.result.credit)));
  paint_credit(*parts_.credit, YELLOW);
  parts_.status->setText(qt_text(done_status(done.result, done.out_path)));
  // Figures that do not add up are a warning, not a plain success.
  const bool checks_failed = done.result.checks.failed > 0;
  const bool open = (checks_failed ? services_.done_warning : services_.done_info)(
      this,
      checks_failed ? QStringLiteral("Converted, but checks failed") : QStringLiteral("Success"),
      qt_text(success_text(done.result, done.out_path)));
  if (!open) return;
  const QString book = qt_text(done.out_path);
  if (!services_.open_file(book))
    services_.error(this, QStringLiteral("Could not open the workbook"),
                    QStringLiteral("No program could be started for it. It is saved at:\n") + book);
}

}  // namespace form26as
