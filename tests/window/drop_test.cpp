// Statements dropped onto the window: real drag events sent to its top-level window, which Qt
// routes to the widget under the pointer, with the dragged files on disk.
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>
#include <future>

#include "fake.h"
#include "window/main_window.h"

namespace form26as {
namespace {

// Each test fills a QMimeData and hands it to drop_on, which sends a drag enter and then a drop to
// the window; the test then reads the entries and the status line to see what changed. The fixture
// gives every test its own folder, fake services and window. Its conversion waits on a shared
// future, so a run started by a test stays busy until TearDown fulfils the promise.
const QString SELECTED = "PDF selected.  Click \"Convert to Excel\".";
// The default offer includes a move and a link, so the CopyAction checks in drop_on show a choice
// by the window and not the only action on offer.
constexpr Qt::DropActions ANY_ACTION = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

class Drops : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The conversion captures its own copy of the shared future, so it waits without reaching into
    // the fixture.
    auto gate = released;
    app = std::make_unique<MainWindow>(
        testing::fake_services(fake, [gate](const std::string&, const std::string&,
                                            const std::optional<std::string>&, const Progress&) {
          gate.wait();
          return ConversionResult{};
        }));
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  }
  void TearDown() override {
    // The gate must open before the wait: a conversion still blocked on it would keep busy() true
    // until the 5 seconds ran out. Without a started run the promise is fulfilled all the same and
    // the wait ends at once. app is null when SetUp stopped at the folder check.
    release.set_value();
    if (app) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return !app->busy(); }, 5000));
    }
  }

  // A file of that name in the test's folder.
  QString file(const QString& name) {
    // Opening for writing creates an empty file, closed when f leaves scope; the tests depend on
    // its name and presence, not on any PDF content.
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    return f.fileName();
  }

  // Drags data over the middle of widget and lets go there; whether the window took the drop.
  // The drag also carries the URLs as text, as file managers' drags do, which an entry that
  // accepted drops would paste.
  bool drop_on(QWidget* widget, QMimeData& data, Qt::DropActions actions = ANY_ACTION) {
    QStringList texts;
    for (const QUrl& url : data.urls()) texts << url.toString();
    // (hasText() would not do: it counts the URLs as text.)
    if (!data.hasFormat("text/plain")) data.setText(texts.join('\n'));
    // The events go to the top-level window's handle, so the widget's centre is mapped into that
    // window's coordinates; this position decides which widget lies under the pointer.
    QPointF at = widget->mapTo(app.get(), widget->rect().center());
    QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->windowHandle(), &enter);
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app->windowHandle(), &drop);  // also after a refused enter
    EXPECT_EQ(enter.isAccepted(), drop.isAccepted()) << "the drag and its drop disagree";
    if (drop.isAccepted()) {
      // Every action may be on offer, yet the window must settle on a copy: after a move, a drag's
      // source may delete the user's original.
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
      EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    return drop.isAccepted();
  }

  QTemporaryDir dir;
  testing::Fake fake;
  // Order matters here: released is built from release and so must follow it, and app comes last
  // so that it is destroyed first, while fake, which its services refer to, still exists.
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
  std::unique_ptr<MainWindow> app;
};

QList<QUrl> local(const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  return urls;
}

TEST_F(Drops, OneLocalPdfIsTakenAsBrowseTakesIt) {
  const QString pdf = file("stmt.pdf"), upper = file("OLD STATEMENT.PDF");
  struct Case {
    const char* name;
    QString path;
    QWidget* over;
    QString out_before, out_after;
  };
  // The fake default_out appends "#default.xlsx", so an empty output becomes
  // stmt.pdf#default.xlsx. Two spaces are not empty and stay as they are.
  const Case cases[] = {
      {"on the window, empty output gets the default", pdf, app->status_line(), "",
       pdf + "#default.xlsx"},
      {"upper-case suffix, on the Step 1 entry", upper, app->in_entry(), "",
       upper + "#default.xlsx"},
      {"on the Step 2 entry, a chosen output is kept", pdf, app->out_entry(), "/o/x.xlsx",
       "/o/x.xlsx"},
      {"on the summary table, a blank output is kept", pdf, app->summary_table(), "  ", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One window serves all the cases, so its texts are reset each time; otherwise values left by
    // the previous case could satisfy the checks.
    app->in_entry()->setText("typed.pdf");
    app->out_entry()->setText(c.out_before);
    app->status_line()->setText("before");
    QMimeData data;
    data.setUrls(local({c.path}));
    EXPECT_TRUE(drop_on(c.over, data));
    EXPECT_EQ(app->in_entry()->text(), c.path);
    EXPECT_EQ(app->out_entry()->text(), c.out_after);
    EXPECT_EQ(app->status_line()->text(), SELECTED);
  }
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(Drops, AnythingElseIsRefusedAndChangesNothing) {
  const QString pdf = file("stmt.pdf"), other = file("other.pdf"), book = file("stmt_26AS.xlsx");
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
  struct Case {
    const char* name;
    QList<QUrl> urls;
    Qt::DropActions actions;
    bool browse_enabled;
  };
  // Apart from the last two cases it is the dragged data that rules the drop out; those two carry
  // a good PDF and fail only on the offered action or the disabled button.
  const Case cases[] = {
      {"two statements", local({pdf, other}), ANY_ACTION, true},
      {"a workbook", local({book}), ANY_ACTION, true},
      {"a folder named like a PDF", local({dir.filePath("folder.pdf")}), ANY_ACTION, true},
      {"a file that is not there", local({dir.filePath("gone.pdf")}), ANY_ACTION, true},
      {"a web address", {QUrl("https://example.com/stmt.pdf")}, ANY_ACTION, true},
      {"text only", {}, ANY_ACTION, true},
      {"a source that only lets it be moved", local({pdf}), Qt::MoveAction, true},
      {"while Browse is disabled", local({pdf}), ANY_ACTION, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app->in_entry()->setText("typed.pdf");
    app->out_entry()->setText("");
    app->status_line()->setText("before");
    app->findChild<QPushButton*>("browse_in")->setEnabled(c.browse_enabled);
    QMimeData data;
    // An empty list stands for a drag without URLs: it carries the PDF's path as plain text, which
    // must not count as a dropped file.
    if (c.urls.isEmpty())
      data.setText(pdf);
    else
      data.setUrls(c.urls);
    // The entries are tried as well as the status line because a QLineEdit takes text drops by
    // itself; a refused drag must not end up pasted into one.
    for (QWidget* over :
         std::initializer_list<QWidget*>{app->status_line(), app->in_entry(), app->out_entry()}) {
      EXPECT_FALSE(drop_on(over, data, c.actions)) << over->objectName().toStdString();
      EXPECT_EQ(app->in_entry()->text(), "typed.pdf");
      EXPECT_EQ(app->out_entry()->text(), "");
      EXPECT_EQ(app->status_line()->text(), "before");
    }
  }
  EXPECT_TRUE(fake.boxes.empty());
}

TEST_F(Drops, DuringARunTheDropIsForTheNextRun) {
  const QString first = file("first.pdf"), next = file("next.pdf");
  app->in_entry()->setText(first);
  app->out_entry()->setText("/tmp/first.xlsx");
  // The gate is still closed, so the run cannot finish before the drop arrives and busy() holds
  // without any timing.
  app->start();
  ASSERT_TRUE(app->busy());
  QMimeData data;
  data.setUrls(local({next}));
  EXPECT_TRUE(drop_on(app->summary_table(), data));
  EXPECT_EQ(app->in_entry()->text(), next);
  // The output was already filled in, so it is kept just as in an idle window; only the input and
  // the status line change.
  EXPECT_EQ(app->out_entry()->text(), "/tmp/first.xlsx");
  EXPECT_EQ(app->status_line()->text(), SELECTED);
  EXPECT_FALSE(app->convert_button()->isEnabled());  // the run goes on
}

}  // namespace
}  // namespace form26as
