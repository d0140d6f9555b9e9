// The program's password dialog: what was typed comes back as UTF-8, and Qt's own copy of it,
// the line edit's buffer, holds only zeros once the dialog is done, answered or cancelled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>

#include "window/services.h"

namespace form26as {
namespace {

struct DialogCase {
  const char* name;
  QString keys;    // typed into the dialog's line edit, "\b" a backspace
  Qt::Key answer;  // Return accepts, Escape cancels
  std::optional<std::string> want;
};

// Types keys into the edit, a "\b" as the Backspace key.
void type(QLineEdit* edit, const QString& keys) {
  for (QChar c : keys) {
    if (c == QLatin1Char('\b'))
      QTest::keyClick(edit, Qt::Key_Backspace);
    else  // as a keyboard sends a character, any script's
      QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
}

TEST(PasswordDialog, GivesTheTypedPasswordAndLeavesZerosInTheEditsBuffer) {
  const DialogCase cases[] = {
      {"typed and accepted", QStringLiteral("16061977"), Qt::Key_Return, "16061977"},
      {"corrected, then accepted", QStringLiteral("160619xx\b\b77"), Qt::Key_Return, "16061977"},
      {"beyond ASCII", QString::fromUtf8("p\xC3\xA4ss\xE2\x82\xB9"), Qt::Key_Return,
       "p\xC3\xA4ss\xE2\x82\xB9"},
      {"typed, then cancelled", QStringLiteral("16061977"), Qt::Key_Escape, std::nullopt},
  };
  const Services qt = qt_services();
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    QString held;  // shares the edit's buffer from the moment of the answer
    bool answered = false;
    QTimer look;  // answers the dialog once it is up, from inside its own event loop
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      look.stop();
      auto* edit = dialog->findChild<QLineEdit*>();
      if (edit == nullptr) {
        ADD_FAILURE() << "no line edit in the dialog";
        dialog->reject();
        return;
      }
      EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
      type(edit, c.keys);
      held = edit->text();
      answered = true;
      QTest::keyClick(edit, c.answer);
    });
    look.start();
    EXPECT_EQ(qt.ask_password(nullptr, false), c.want);
    ASSERT_TRUE(answered);
    ASSERT_FALSE(held.isEmpty());
    for (qsizetype i = 0; i < held.size(); ++i) EXPECT_EQ(held.at(i).unicode(), 0) << "at " << i;
  }
}

}  // namespace
}  // namespace form26as
