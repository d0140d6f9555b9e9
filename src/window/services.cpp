#include "window/services.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace form26as {

QString password_prompt(bool again) {
  QString hint = QStringLiteral(
      "This statement is protected by a password.\n"
      "The portal's password is usually your date of birth (or date of incorporation)\n"
      "written as DDMMYYYY, for example 01041990.");
  if (!again) return hint;
  return QStringLiteral("That password was not accepted. Please try again.\n\n") + hint;
}

namespace {

std::optional<std::string> ask_password(QWidget* parent, bool again) {
  QInputDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Password required"));
  dialog.setLabelText(password_prompt(again));
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(QStringLiteral("Open"));
  std::optional<std::string> password;
  if (dialog.exec() == QDialog::Accepted) {
    QString typed = dialog.textValue();
    QByteArray utf8 = typed.toUtf8();
    password.emplace(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    utf8.fill('\0');
    typed.fill(QChar(u'\0'));
  }
  dialog.setTextValue(QString());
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

}  // namespace

Services qt_services() {
  Services s;
  s.warning = [](QWidget* p, const QString& t, const QString& x) { QMessageBox::warning(p, t, x); };
  s.error = [](QWidget* p, const QString& t, const QString& x) { QMessageBox::critical(p, t, x); };
  s.info = [](QWidget* p, const QString& t, const QString& x) {
    QMessageBox::information(p, t, x);
  };
  s.open_pdf = [](QWidget* p) {
    return QFileDialog::getOpenFileName(p, QStringLiteral("Select the Form 26AS PDF"), QString(),
                                        QStringLiteral("PDF files (*.pdf *.PDF);;All files (*)"));
  };
  s.save_xlsx = save_xlsx;
  s.ask_password = ask_password;
  return s;
}

}  // namespace form26as
