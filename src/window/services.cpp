#include "window/services.h"

#include <string.h>  // explicit_bzero

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>
#include <cstddef>

#include "conversion/texts.h"
#include "window/look.h"

namespace form26as {

namespace {

// text broken at its spaces into lines of at most width characters; a longer word keeps a line
// of its own.
QString wrapped(const QString& text, qsizetype width) {
  QString lines, line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
      lines += line + QLatin1Char('\n');
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  return lines + line;
}

// Zeroes, in place, the characters of text's buffer and the spare room after them: every QString
// sharing that buffer (the line edit's own text among them) then holds zeros. A buffer Qt did not
// allocate (a literal, the empty string) is left alone.
void wipe_in_place(const QString& text) {
  const QString::DataPointer& data = text.data_ptr();
  if (!data.isMutable()) return;
  auto* chars = const_cast<QChar*>(text.constData());
  const auto length = static_cast<std::size_t>(text.size() + data.freeSpaceAtEnd());
  explicit_bzero(chars, sizeof(QChar) * length);
}

std::optional<std::string> ask_password(QWidget* parent, bool again) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Password required"));
  dialog.setLabelText(password_prompt(again));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(QStringLiteral("Open"));
  // The dialog keeps a copy of the line edit's text at every change, so each keystroke made the
  // edit copy its buffer and free the old one, the password so far in it, unwiped. Cut off from
  // the edit, the dialog keeps nothing: the edit's text is the one buffer, changed in place as
  // it is typed, and the password is read from it.
  auto* edit = dialog.findChild<QLineEdit*>();
  if (edit != nullptr) QObject::disconnect(edit, &QLineEdit::textChanged, &dialog, nullptr);
  std::optional<std::string> password;
  if (dialog.exec() == QDialog::Accepted && edit != nullptr) {
    const QString typed = edit->text();  // the edit's own buffer, shared
    QByteArray utf8 = typed.toUtf8();
    password.emplace(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    explicit_bzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
  }
  if (edit != nullptr) {
    wipe_in_place(edit->text());  // also when cancelled: what was typed goes either way
    edit->clear();
  }
  return password;
}

QString save_xlsx(QWidget* parent, const QString& suggested) {
  QFileDialog dialog(parent, QStringLiteral("Save the Excel as"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("xlsx"));
  dialog.setNameFilter(QStringLiteral("Excel workbook (*.xlsx)"));
  dialog.selectFile(suggested);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles().value(0);
}

// A box with the buttons "Open Workbook" and "OK": true when the first was clicked.
bool offer_open(QMessageBox::Icon icon, QWidget* parent, const QString& title,
                const QString& text) {
  QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
  QPushButton* open = box.addButton(QString::fromUtf8(OPEN_WORKBOOK_TEXT), QMessageBox::AcceptRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  return box.clickedButton() == open;
}

}  // namespace

QString password_prompt(bool again) {
  QString usual = QString::fromUtf8(PASSWORD_HINT.data(), qsizetype(PASSWORD_HINT.size()));
  if (!usual.isEmpty()) usual[0] = usual[0].toUpper();
  QString hint = QStringLiteral("This statement is protected by a password.\n") +
                 wrapped(usual + QStringLiteral(", for example 01041990."), PROMPT_WIDTH);
  if (!again) return hint;
  return QStringLiteral("That password was not accepted. Please try again.\n\n") + hint;
}

Services qt_services() {
  Services s;
  s.warning = [](QWidget* p, const QString& t, const QString& x) { QMessageBox::warning(p, t, x); };
  s.error = [](QWidget* p, const QString& t, const QString& x) { QMessageBox::critical(p, t, x); };
  s.done_info = [](QWidget* p, const QString& t, const QString& x) {
    return offer_open(QMessageBox::Information, p, t, x);
  };
  s.done_warning = [](QWidget* p, const QString& t, const QString& x) {
    return offer_open(QMessageBox::Warning, p, t, x);
  };
  s.open_file = [](const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  s.open_pdf = [](QWidget* p) {
    return QFileDialog::getOpenFileName(p, QStringLiteral("Select the Form 26AS PDF"), QString(),
                                        QStringLiteral("PDF files (*.pdf *.PDF);;All files (*)"));
  };
  s.open_books = [](QWidget* p) {
    return QFileDialog::getOpenFileName(
        p, QStringLiteral("Select the books to reconcile with"), QString(),
        QStringLiteral("Books (*.csv *.CSV *.tsv *.TSV *.txt *.TXT *.xlsx *.XLSX *.xls *.XLS);;"
                       "All files (*)"));
  };
  s.save_xlsx = save_xlsx;
  s.ask_password = ask_password;
  return s;
}

}  // namespace form26as
