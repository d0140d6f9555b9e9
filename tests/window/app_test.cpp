// The window driven through its buttons' handlers with fake conversions; boxes and dialogs are
// recorded by the fake services, so nothing modal ever opens.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

#include "conversion/failures.h"
#include "conversion/texts.h"
#include "fake.h"
#include "window/look.h"
#include "window/main_window.h"

namespace form26as {
namespace {

using testing::Box;
using testing::Fake;

// The start of the status while a run is going; page progress is appended to it, so expect_running
// compares only the beginning.
const QString RUNNING = QString::fromUtf8("Reading the PDF and building the Excel…");

// One row for each display case: counts and a text in the Parties column, a zero total, an absent
// total and one with three decimals that needs grouping. The credit is the sum of the two Credit
// rows, 17,000 + 8,000.
ConversionResult sample_result() {
  ConversionResult r;
  r.meta = {{"Data updated till", "6-Jul-2025"},
            {"PAN", "AAAPL1234C"},
            {"Financial Year", "2024-25"},
            {"Name of Assessee", "RAJESH KUMAR SHARMA"}};
  r.rows = {
      {"I", "Tax Deducted at Source", std::int64_t{2}, 4, 17000.0, "Credit"},
      {"II", "Tax Deducted at Source for 15G / 15H", std::int64_t{1}, 3, 0.0, "Info"},
      {"VI", "Tax Collected at Source", std::int64_t{1}, 2, 8000.0, "Credit"},
      {"VIII", "TDS on Sale of Immovable Property", std::int64_t{1}, 1, 1234567.891,
       "Own TDS deposited"},
      {"X", "TDS / TCS Defaults", std::string("-"), 2, Absent{}, "Default payable"},
  };
  r.credit = 25000.0;
  return r;
}

// What the fake conversion saw, written on the worker thread.
struct Calls {
  // Guards both vectors: the worker appends while the test thread may be reading, so tests that
  // look inside take it too.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> paths;
  std::vector<std::optional<std::string>> passwords;
  // Both vectors grow under one lock, so entry i of each belongs to the same call.
  void add(const std::string& in, const std::string& out, const std::optional<std::string>& pw) {
    std::lock_guard lock(mutex);
    paths.emplace_back(in, out);
    passwords.push_back(pw);
  }
};

// Wraps a ready result as a conversion. The result is copied into the function because the worker
// calls it later; calls is a plain pointer, so the object must outlive the run.
ConvertFn returning(ConversionResult result, Calls* calls = nullptr) {
  return [result, calls](const std::string& in, const std::string& out,
                         const std::optional<std::string>& pw, const Progress&) {
    if (calls) calls->add(in, out, pw);
    return result;
  };
}

// A type of the tests' own, because the failure box shows the exception's type name before its
// message.
struct DiskFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Renders the widget into an image and reads one point in the widget's own coordinates, so the
// colour is the one painted, after style sheet and state.
QColor pixel(QWidget* widget, QPoint at) {
  return widget->grab().toImage().pixelColor(at);
}

// The painted colour where the credit label's text ends, near the summary card's right edge.
QColor credit_colour(QLabel* credit) {
  QTest::qWait(20);  // let the label take its new width
  QWidget* card = credit->parentWidget();
  // The sample lies 20 pixels inside the card's right edge at the label's mid-height: the label's
  // background when it shows a credit, the bare card when it is empty.
  return pixel(card, {card->width() - 20, credit->geometry().center().y()});
}

// Joins the six columns into one string so that a whole row is compared, and printed on failure,
// at once.
QString row_texts(QTreeWidgetItem* item) {
  QStringList cells;
  for (int i = 0; i < 6; ++i) cells << item->text(i);
  return cells.join(" | ");
}

// Each test calls make first with its own conversion, fills the entries, then calls start and
// waits in finished. The fake collects the boxes, prompts and dialog requests that the window
// would have shown.
class Window : public ::testing::Test {
 protected:
  void make(ConvertFn convert) {
    app = std::make_unique<MainWindow>(testing::fake_services(fake, std::move(convert)));
    app->show();
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
    // The pointer stays where the last test left it, which is where every window opens: left on
    // the table's heading, the new window would open with its heading darkened. Each window
    // starts with the pointer on the header band, which looks the same under it.
    QTest::mouseMove(child<QWidget>("header"), QPoint(4, 4));
    QTest::qWait(20);
  }
  // Waits until the run's result has been taken (the button comes back).
  bool finished(int ms = 10000) {
    // qWaitFor keeps the event loop turning, which the window's polling needs; a plain sleep would
    // leave the result untaken. False means the time ran out.
    return QTest::qWaitFor([&] { return app->convert_button()->isEnabled(); }, ms);
  }
  // Finds a widget by object name and type. A miss is recorded as a failure and null is returned,
  // since a fatal assertion cannot be used in a function that returns a value.
  template <class T>
  T* child(const char* name) {
    T* found = app->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The state right after start: the button is off and earlier figures are already gone, before
  // any result arrives.
  void expect_running() {
    EXPECT_FALSE(app->convert_button()->isEnabled());
    EXPECT_EQ(app->convert_button()->text(), QString::fromUtf8("Working…"));
    EXPECT_TRUE(app->status_line()->text().startsWith(RUNNING))
        << app->status_line()->text().toStdString();
    EXPECT_EQ(app->summary_table()->topLevelItemCount(), 0);
    EXPECT_EQ(app->credit_label()->text(), "");
  }
  // The state after a failure: the button is usable again, the last box is the error, and no
  // figures of an earlier run remain.
  void expect_failed(const QString& error_text) {
    EXPECT_TRUE(app->convert_button()->isEnabled());
    EXPECT_EQ(app->convert_button()->text(), "Convert to Excel");
    EXPECT_EQ(app->status_line()->text(), "Could not process the file.");
    // Fatal, because back() on an empty vector below would be undefined behaviour.
    ASSERT_FALSE(fake.boxes.empty());
    EXPECT_EQ(fake.boxes.back().kind, "error");
    EXPECT_EQ(fake.boxes.back().title, "Conversion failed");
    EXPECT_EQ(fake.boxes.back().text, error_text);
    EXPECT_EQ(app->summary_table()->topLevelItemCount(), 0);
    EXPECT_EQ(app->credit_label()->text(), "");
    EXPECT_EQ(credit_colour(app->credit_label()), QColor(CARD));
  }

  // Declared before app, so it is destroyed after the window that reports to it.
  Fake fake;
  std::unique_ptr<MainWindow> app;
};

// ---- the window as built ----

TEST_F(Window, AsBuilt) {
  make(returning(sample_result()));
  EXPECT_EQ(app->windowTitle(), "Form 26AS  ->  Excel Converter");
  EXPECT_EQ(child<QLabel>("title")->text(), QString::fromUtf8("Form 26AS  →  Excel Converter"));
  EXPECT_EQ(child<QLabel>("subtitle")->text(),
            QString::fromUtf8("Annual Tax Statement  •  part-wise & consolidated"));
  QStringList card_titles;
  // Three labels share this object name, so they are collected together; child would give only one
  // of them.
  for (QLabel* l : app->findChildren<QLabel*>("card_title")) card_titles << l->text();
  EXPECT_EQ(card_titles,
            (QStringList{QString::fromUtf8("Step 1   •   Select the Form 26AS PDF"),
                         QString::fromUtf8("Step 2   •   Save the Excel as"), "Summary"}));
  EXPECT_EQ(child<QPushButton>("browse_in")->text(), QString::fromUtf8("Browse…"));
  EXPECT_EQ(child<QPushButton>("browse_out")->text(), QString::fromUtf8("Save as…"));
  EXPECT_EQ(child<QLabel>("crafted")->text(), "Crafted by Velmaris");

  // Sizes: start, minimum, fixed bands, the title block's place.
  EXPECT_EQ(app->size(), QSize(760, 640));
  EXPECT_EQ(app->minimumSize(), QSize(700, 600));
  EXPECT_EQ(child<QWidget>("header")->height(), 88);
  EXPECT_EQ(child<QWidget>("stripe")->height(), 3);
  EXPECT_EQ(child<QWidget>("footer")->height(), 40);
  EXPECT_EQ(child<QWidget>("title_block")->pos(), QPoint(24, 18));
  // QRect::bottom is y + height - 1, hence the last pixel row and not the height itself.
  EXPECT_EQ(child<QWidget>("footer")->geometry().bottom(), app->height() - 1);  // docked
  // The whole window at its start size, its minimum and when tall: the credit label stays above
  // the footer; the table shows at least 4 rows at the start (the books row takes the fifth's
  // room), 3 at the minimum, 8 when tall.
  const std::pair<QSize, int> fits[] = {{{760, 640}, 4}, {{700, 600}, 3}, {{760, 800}, 8}};
  for (const auto& [size, rows] : fits) {
    SCOPED_TRACE(rows);
    app->resize(size);
    // The resize reaches the central widget through the event loop. Equal heights also show that
    // no menu bar or status bar takes room from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->centralWidget()->height() == size.height(); }));
    QTest::qWait(20);
    QPoint credit_bottom =
        app->credit_label()->mapTo(app.get(), QPoint(0, app->credit_label()->height()));
    // Both points are mapped to window coordinates. Together with the table check below, the order
    // from top to bottom is table, credit label, footer, with no overlap.
    EXPECT_LE(credit_bottom.y(), child<QWidget>("footer")->y());
    QPoint table_bottom =
        app->summary_table()->mapTo(app.get(), QPoint(0, app->summary_table()->height()));
    EXPECT_LE(table_bottom.y(), app->credit_label()->mapTo(app.get(), QPoint(0, 0)).y());
    // A row is 26 pixels high, so the viewport needs 104 pixels at the start size, 78 at the
    // minimum and 208 when tall.
    EXPECT_GE(app->summary_table()->viewport()->height(), rows * 26);
    EXPECT_EQ(child<QWidget>("header")->height(), 88);
    EXPECT_EQ(child<QWidget>("footer")->height(), 40);
  }
  EXPECT_EQ(app->summary_table()->viewport()->height(),
            8 * 26);  // tall: room for 8 rows and no more
  // Back to the start size before the checks that follow, because the last loop pass left the
  // window 800 high.
  app->resize(760, 640);

  // Initial state.
  EXPECT_EQ(app->in_entry()->text(), "");
  EXPECT_EQ(app->out_entry()->text(), "");
  EXPECT_EQ(app->status_line()->text(), "Ready.  Please select a Form 26AS PDF to begin.");
  EXPECT_TRUE(app->convert_button()->isEnabled());
  EXPECT_EQ(app->convert_button()->text(), "Convert to Excel");
  EXPECT_EQ(app->credit_label()->text(), "");
  EXPECT_EQ(credit_colour(app->credit_label()), QColor(CARD));

  // The table: six columns, no tree column, no rows.
  QTreeWidget* t = app->summary_table();
  EXPECT_FALSE(t->rootIsDecorated());
  EXPECT_EQ(t->topLevelItemCount(), 0);
  ASSERT_EQ(t->columnCount(), 6);
  // Titles with their widths. The first five are exact and add up to 538 pixels; the sixth is only
  // a lower bound.
  const std::pair<const char*, int> columns[] = {{"Part", 48},       {"Description", 250},
                                                 {"Parties", 60},    {"Rows", 60},
                                                 {"Total (₹)", 120}, {"Nature", 110}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t->headerItem()->text(i), QString::fromUtf8(columns[i].first));
    if (i < 5)
      EXPECT_EQ(t->columnWidth(i), columns[i].second) << columns[i].first;
    else
      EXPECT_GE(t->columnWidth(i), columns[i].second);  // the last column takes the spare width
  }
}

TEST_F(Window, FontsAndColours) {
  make(returning(sample_result()));
  struct FontCase {
    QWidget* widget;
    int points;
    bool bold;
  };
  const FontCase fonts[] = {
      {child<QWidget>("title"), 18, true},      {child<QWidget>("subtitle"), 10, false},
      {child<QWidget>("card_title"), 11, true}, {app->in_entry(), 10, false},
      {app->convert_button(), 12, true},        {child<QWidget>("browse_in"), 10, true},
      {app->summary_table(), 10, false},        {app->credit_label(), 13, true},
      {app->status_line(), 9, false},           {child<QWidget>("crafted"), 9, true},
  };
  for (const FontCase& f : fonts) {
    SCOPED_TRACE(f.widget->objectName().toStdString());
    // QFont::family gives the requested name, not the font found for it, so this holds on machines
    // without Segoe UI.
    EXPECT_EQ(f.widget->font().family(), "Segoe UI");
    EXPECT_EQ(f.widget->font().pointSize(), f.points);
    EXPECT_EQ(f.widget->font().bold(), f.bold);
  }
  // Painted colours, sampled away from any text.
  EXPECT_EQ(pixel(child<QWidget>("header"), {4, 80}), QColor(INDIGO));
  EXPECT_EQ(pixel(child<QWidget>("stripe"), {4, 1}), QColor(YELLOW));
  EXPECT_EQ(pixel(child<QWidget>("footer"), {300, 3}), QColor(INDIGO));
  EXPECT_EQ(pixel(child<QWidget>("body"), {5, 5}), QColor(BG));
  // At x = 0 the sample falls on the card's border, not its fill.
  EXPECT_EQ(pixel(child<QWidget>("card"), {0, 10}), QColor("#D7DBEC"));
  EXPECT_EQ(pixel(app->convert_button(), {3, 3}), QColor(BLUE));
  EXPECT_EQ(pixel(child<QWidget>("browse_in"), {2, 2}), QColor(INDIGO));
  EXPECT_EQ(pixel(app->summary_table()->header(), {2, 2}), QColor(INDIGO));
  EXPECT_EQ(pixel(app->summary_table()->viewport(), {5, 100}), QColor(CARD));
  // Disabled directly, without a run, to see the greyed button on its own.
  app->convert_button()->setEnabled(false);
  EXPECT_EQ(pixel(app->convert_button(), {3, 3}), QColor("#A9C4E6"));
}

TEST_F(Window, PointerDarkensButtonsAndHeading) {
  make(returning(sample_result()));
  QWidget* browse = child<QWidget>("browse_in");
  // Widget, colour at rest, colour under the pointer.
  const std::tuple<QWidget*, QColor, QColor> cases[] = {
      {app->convert_button(), QColor(BLUE), QColor(BLUE_D)},
      {browse, QColor(INDIGO), QColor(INDIGO_D)},
      {app->summary_table()->header(), QColor(INDIGO), QColor(INDIGO_D)},
  };
  for (const auto& [widget, plain, active] : cases) {
    SCOPED_TRACE(widget->objectName().toStdString());
    // The pointer is parked on the footer first, so the widget of the previous pass is left and
    // the next one starts at rest.
    QTest::mouseMove(child<QWidget>("footer"), QPoint(300, 20));
    QTest::qWait(20);
    EXPECT_EQ(pixel(widget, {3, 3}), plain);
    QTest::mouseMove(widget, QPoint(4, 4));
    // The darker colour comes with a later event, so it is awaited instead of read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel(widget, {3, 3}) == active; }, 2000));
  }
}

TEST_F(Window, WideningStretchesEntriesAndTableOnly) {
  make(returning(sample_result()));
  QWidget* browse = child<QWidget>("browse_in");
  int entry = app->in_entry()->width(), table = app->summary_table()->width();
  int button = browse->width(), convert = app->convert_button()->width();
  // 240 pixels wider than the start size: the entries and the table must each gain exactly that,
  // the buttons nothing.
  app->resize(1000, 640);
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->summary_table()->width() > table; }, 2000));
  EXPECT_EQ(app->in_entry()->width(), entry + 240);
  EXPECT_EQ(app->out_entry()->width(), entry + 240);
  EXPECT_EQ(app->summary_table()->width(), table + 240);
  EXPECT_EQ(browse->width(), button);
  EXPECT_EQ(app->convert_button()->width(), convert);
  // Never smaller than the minimum.
  app->resize(500, 400);
  QTest::qWait(50);
  EXPECT_EQ(app->size(), QSize(700, 600));
  // A long saved-to path in the status line does not widen the window.
  app->status_line()->setText("Done.  Saved to:  /" + QString("very long folder/").repeated(30));
  QTest::qWait(50);
  EXPECT_EQ(app->size(), QSize(700, 600));
  // The layout's own minimum must stay within 700 as well; a label demanding its full text width
  // would push it up.
  EXPECT_LE(app->minimumSizeHint().width(), 700);
}

// ---- start ----

TEST_F(Window, BlankInputOnlyWarns) {
  // A complete run comes first, so the window holds a status, five rows and a credit that a
  // refused start could wrongly clear.
  Calls calls;
  make(returning(sample_result(), &calls));
  app->in_entry()->setText("/tmp/first.pdf");
  app->start();
  ASSERT_TRUE(finished());
  fake.boxes.clear();
  QString done_status = app->status_line()->text();
  QString credit = app->credit_label()->text();

  // No-break and ideographic spaces count as blank too, not just the ASCII ones.
  for (const char* blank : {"", "   ", "\t \u00A0\u3000"}) {
    app->in_entry()->setText(QString::fromUtf8(blank));
    app->out_entry()->setText("  kept.xlsx ");
    app->start();
    ASSERT_EQ(fake.boxes.size(), 1u) << blank;
    EXPECT_EQ(fake.boxes[0].kind, "warning");
    EXPECT_EQ(fake.boxes[0].title, "No file");
    EXPECT_EQ(fake.boxes[0].text, "Please select a Form 26AS PDF first.");
    fake.boxes.clear();
    // A refused start leaves the output entry with its spaces; an accepted one trims it, as
    // SuccessfulRun shows.
    EXPECT_EQ(app->out_entry()->text(), "  kept.xlsx ");
    EXPECT_TRUE(app->convert_button()->isEnabled());
    EXPECT_EQ(app->status_line()->text(), done_status);
    EXPECT_EQ(app->summary_table()->topLevelItemCount(), 5);
    EXPECT_EQ(app->credit_label()->text(), credit);
  }
  // Gives a run that should not exist time to reach the conversion; the single recorded call is
  // the one from the first start.
  QTest::qWait(300);
  std::lock_guard lock(calls.mutex);
  EXPECT_EQ(calls.paths.size(), 1u);
}

TEST_F(Window, SuccessfulRun) {
  Calls calls;
  make(returning(sample_result(), &calls));
  app->resize(760, 800);  // tall enough to show every row
  app->in_entry()->setText("  /tmp/in dir/stmt.pdf \t");
  // An em space in front is trimmed like an ordinary one, while the space inside the folder name
  // stays.
  app->out_entry()->setText(QString::fromUtf8("\u2003/tmp/out dir/result.xlsx  "));
  app->start();
  // Checked before the event loop turns again, so the result cannot have been taken yet.
  expect_running();
  EXPECT_EQ(app->in_entry()->text(),
            "  /tmp/in dir/stmt.pdf \t");  // the input entry is left as typed
  EXPECT_EQ(app->out_entry()->text(), "/tmp/out dir/result.xlsx");
  ASSERT_TRUE(finished());

  {
    std::lock_guard lock(calls.mutex);
    ASSERT_EQ(calls.paths.size(), 1u);
    EXPECT_EQ(calls.paths[0].first, "/tmp/in dir/stmt.pdf");
    EXPECT_EQ(calls.paths[0].second, "/tmp/out dir/result.xlsx");
    // The first attempt is made without a password.
    EXPECT_EQ(calls.passwords[0], std::nullopt);
  }
  EXPECT_EQ(app->convert_button()->text(), "Convert to Excel");
  EXPECT_EQ(app->status_line()->text(), "Done.  Saved to:  /tmp/out dir/result.xlsx");

  // Each row's text with the tag kept in its first cell. 1234567.891 becomes 12,34,567.89: two
  // decimals, the last three digits together, then groups of two. An absent total shows as a
  // hyphen.
  const std::pair<const char*, const char*> rows[] = {
      {"I | Tax Deducted at Source | 2 | 4 | ₹ 17,000.00 | Credit", "credit"},
      {"II | Tax Deducted at Source for 15G / 15H | 1 | 3 | ₹ 0.00 | Info", "info"},
      {"VI | Tax Collected at Source | 1 | 2 | ₹ 8,000.00 | Credit", "credit"},
      {"VIII | TDS on Sale of Immovable Property | 1 | 1 | ₹ 12,34,567.89 | Own TDS deposited",
       "info"},
      {"X | TDS / TCS Defaults | - | 2 | - | Default payable", "info"},
  };
  ASSERT_EQ(app->summary_table()->topLevelItemCount(), 5);
  for (int i = 0; i < 5; ++i) {
    QTreeWidgetItem* item = app->summary_table()->topLevelItem(i);
    EXPECT_EQ(row_texts(item), QString::fromUtf8(rows[i].first));
    QString tag = rows[i].second;
    // The tag is stored as user data on column 0; it matches the row's tint, not the text of the
    // Nature column.
    EXPECT_EQ(item->data(0, Qt::UserRole).toString(), tag);
    QColor tint(tag == "credit" ? CREDIT_ROW : INFO_ROW);
    // The tint as painted, in an empty stretch of the Description cell.
    QRect cell = app->summary_table()->visualItemRect(item);
    EXPECT_EQ(cell.height(), 26);
    // Part is 48 wide and Description 250, so x = 293 lies five pixels before the Description
    // cell's right edge, beyond its text.
    EXPECT_EQ(pixel(app->summary_table()->viewport(), {48 + 245, cell.center().y()}), tint) << i;
  }
  QTreeWidgetItem* first = app->summary_table()->topLevelItem(0);
  // The mask drops the vertical flags, so only the horizontal alignment is compared.
  EXPECT_EQ(first->textAlignment(0) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(first->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(first->textAlignment(4) & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  EXPECT_EQ(app->credit_label()->text(),
            QString::fromUtf8("  Total Tax Credit (I + IV + VI):   ₹ 25,000.00  "));
  EXPECT_EQ(credit_colour(app->credit_label()), QColor(YELLOW));

  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].kind, "info");
  EXPECT_EQ(fake.boxes[0].title, "Success");
  EXPECT_EQ(fake.boxes[0].text,
            QString::fromUtf8("Excel created successfully.\n\nAssessee: RAJESH KUMAR SHARMA\n"
                              "PAN: AAAPL1234C   FY: 2024-25\n"
                              "Total Tax Credit (I+IV+VI): ₹ 25,000.00\n\n"
                              "Saved to:\n/tmp/out dir/result.xlsx"));

  QTest::qWait(50);  // the box would have let the layout settle
  QImage shot = app->grab().toImage();
  // Leaves a picture of the finished window in the build's image folder; a folder that cannot be
  // written fails the test.
  EXPECT_TRUE(shot.save(QStringLiteral(WINDOW_PNG_DIR "/window-fake-run.png")));
}

// The books row: its own Browse fills it; a run with books goes through convert_with_books and
// its box gives the reconciliation's one line; a blank row converts the statement alone again.
TEST_F(Window, BooksRowReconcilesAndTellsTheOutcome) {
  ConversionResult result = sample_result();
  // The presence of this value is what adds the books line to the box; the result carries none by
  // default.
  Reconciliation& recon = result.reconciliation.emplace();
  recon.books_file = "/home/ca/ledger 2024.xlsx";
  DeductorRow row;
  row.status = DeductorStatus::short_in_statement;
  // Differences are in paise: the two short rows make -300,010, shown as -₹ 3,000.10, and the one
  // in excess makes ₹ 45.00.
  row.difference = -150005;
  recon.deductors = {row, row};
  row.status = DeductorStatus::excess_in_statement;
  row.difference = 4500;
  recon.deductors.push_back(row);
  // This row still carries the difference 4500 from the one before; counting it would turn the
  // excess into 2 deductors and ₹ 90.00.
  row.status = DeductorStatus::only_in_books;  // neither short nor in excess
  recon.deductors.push_back(row);
  Calls calls;
  make(returning(result, &calls));
  EXPECT_EQ(child<QLabel>("row_caption")->text(), "Books (optional)");
  EXPECT_EQ(child<QPushButton>("browse_books")->text(), QString::fromUtf8("Browse…"));
  EXPECT_EQ(app->size(), QSize(760, 640));

  // An empty answer stands for a cancelled dialog and must leave the entry alone.
  fake.books_answer = "";
  QTest::mouseClick(child<QPushButton>("browse_books"), Qt::LeftButton);
  EXPECT_EQ(app->books_entry()->text(), "");  // cancelled
  fake.books_answer = "/home/ca/ledger 2024.xlsx";
  QTest::mouseClick(child<QPushButton>("browse_books"), Qt::LeftButton);
  EXPECT_EQ(app->books_entry()->text(), "/home/ca/ledger 2024.xlsx");

  app->in_entry()->setText("/tmp/stmt.pdf");
  app->start();
  ASSERT_TRUE(finished());
  // The conversion is handed the full path, while the box names only the file.
  EXPECT_EQ(fake.books, (std::vector<std::string>{"/home/ca/ledger 2024.xlsx"}));
  ASSERT_EQ(fake.boxes.size(), 1u);
  // The counts choose the wording, "2 deductors" but "1 deductor". indexOf gives -1 when the
  // sentence is not found.
  EXPECT_NE(fake.boxes[0].text.indexOf(QString::fromUtf8(
                "\nBooks ledger 2024.xlsx: 2 deductors short in the statement (-₹ 3,000.10), 1 "
                "deductor in excess (₹ 45.00); see the Reconciliation sheet.\n\n")),
            -1)
      << fake.boxes[0].text.toStdString();

  app->books_entry()->setText("  ");  // blank: the statement alone
  app->start();
  ASSERT_TRUE(finished());
  // Still one entry from the first run, while the conversion itself has been called twice: the
  // second run did not go through the books.
  EXPECT_EQ(fake.books.size(), 1u);
  std::lock_guard lock(calls.mutex);
  EXPECT_EQ(calls.paths.size(), 2u);
}

TEST_F(Window, FailedChecksWarnAndPointToTheIndexSheet) {
  ConversionResult result = sample_result();
  // One check passes and one fails, which gives the "1 of 2" in the status and the box.
  record_check(result.checks, true);
  record_check(result.checks, false, CheckFailure{"I", "ACME", 1, "TDS Deposited", 2430.0, 0.0});
  make(returning(result));
  app->in_entry()->setText("/tmp/stmt.pdf");
  app->out_entry()->setText("/tmp/out.xlsx");
  app->start();
  ASSERT_TRUE(finished());
  EXPECT_EQ(app->status_line()->text(),
            "Done, but 1 of 2 checks failed (see the Index sheet).  Saved to:  /tmp/out.xlsx");
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].kind, "warning");  // not the information icon
  EXPECT_EQ(fake.boxes[0].title, "Converted, but checks failed");
  EXPECT_TRUE(fake.boxes[0].text.contains("Checks: 1 of 2 failed"))
      << fake.boxes[0].text.toStdString();
  EXPECT_TRUE(fake.boxes[0].text.contains("Index sheet"));
  EXPECT_EQ(app->summary_table()->topLevelItemCount(), 5);  // the figures are still shown
}

TEST_F(Window, FinishedRunOffersToOpenTheWorkbook) {
  // choose_open is the person's answer to the box, and open_works is whether opening the file then
  // succeeds.
  struct Case {
    const char* name;
    bool checks_fail, choose_open, open_works;
    QStringList kinds;  // of the boxes shown, in order
  };
  const Case cases[] = {
      {"OK", false, false, true, {"info"}},
      {"Open Workbook", false, true, true, {"info"}},
      {"OK after failed checks", true, false, true, {"warning"}},
      {"Open Workbook after failed checks", true, true, true, {"warning"}},
      {"Open Workbook, but no program starts", false, true, false, {"info", "error"}},
  };
  // Atomic because the test thread sets it between runs and the worker reads it during one.
  std::atomic<bool> checks_fail{false};
  make([&](const std::string&, const std::string&, const std::optional<std::string>&,
           const Progress&) {
    ConversionResult r = sample_result();
    record_check(r.checks, !checks_fail.load());
    return r;
  });
  // A space and accented letters, so a path damaged on its way to the opener would no longer
  // compare equal.
  const QString book = QString::fromUtf8("/tmp/out dir/Résumé 26AS.xlsx");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.boxes.clear();
    fake.opened.clear();
    fake.choose_open = c.choose_open;
    // A failed opening still records the path it tried, so opened holds the book in that case as
    // well.
    fake.open_works = c.open_works;
    checks_fail = c.checks_fail;
    app->in_entry()->setText("/tmp/stmt.pdf");
    app->out_entry()->setText("  " + book + " ");
    app->start();
    ASSERT_TRUE(finished());
    QStringList kinds;
    for (const Box& b : fake.boxes) kinds << b.kind;
    EXPECT_EQ(kinds, c.kinds);
    // The path the run wrote to, trimmed, exactly.
    EXPECT_EQ(fake.opened, c.choose_open ? std::vector<QString>{book} : std::vector<QString>{});
    // Only the case where no program starts gives two boxes: the result first, then the error,
    // with the path on its last line.
    if (c.kinds.size() == 2) {
      EXPECT_EQ(fake.boxes[1].title, "Could not open the workbook");
      EXPECT_TRUE(fake.boxes[1].text.endsWith("\n" + book)) << fake.boxes[1].text.toStdString();
    }
    EXPECT_TRUE(app->convert_button()->isEnabled());
  }
}

TEST_F(Window, ALetteredStatementNamesItsOwnCreditParts) {
  ConversionResult result = sample_result();
  // The layout decides which parts the credit line names. The amount comes from the result and is
  // unchanged.
  result.layout = &LETTERED;
  make(returning(result));
  app->in_entry()->setText("/tmp/old.pdf");
  app->out_entry()->setText("/tmp/old.xlsx");
  app->start();
  ASSERT_TRUE(finished());
  EXPECT_EQ(app->credit_label()->text(),
            QString::fromUtf8("  Total Tax Credit (A + A2 + B):   ₹ 25,000.00  "));
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_TRUE(
      fake.boxes[0].text.contains(QString::fromUtf8("Total Tax Credit (A+A2+B): ₹ 25,000.00")))
      << fake.boxes[0].text.toStdString();
}

// The fake's default name is the input path with "#default.xlsx" added, so the expected text also
// shows that the input was trimmed first: "  /tmp/x.pdf " gives "/tmp/x.pdf#default.xlsx".
TEST_F(Window, BlankOutputTakesTheDefaultOfTheTrimmedInput) {
  Calls calls;
  make(returning(sample_result(), &calls));
  for (const char* blank : {"", "  \t "}) {
    app->in_entry()->setText("  /tmp/x.pdf ");
    app->out_entry()->setText(blank);
    app->start();
    // The entry is filled by start itself, before the run ends.
    EXPECT_EQ(app->out_entry()->text(), "/tmp/x.pdf#default.xlsx");
    ASSERT_TRUE(finished());
    EXPECT_EQ(app->status_line()->text(), "Done.  Saved to:  /tmp/x.pdf#default.xlsx");
  }
  std::lock_guard lock(calls.mutex);
  ASSERT_EQ(calls.paths.size(), 2u);
  EXPECT_EQ(calls.paths[1].second, "/tmp/x.pdf#default.xlsx");
}

// Each failure follows a good run, and what the worker throws must reach the box as type name,
// colon and message.
TEST_F(Window, FailedRunsClearEarlierResults) {
  struct Case {
    std::function<void()> fail;
    const char* text;
  };
  // An empty message still leaves the type name and colon. The thrown int has no type derived from
  // std::exception, so it gets a general name and a set sentence.
  const Case cases[] = {
      {[] { throw DiskFull("no space left on /tmp/out.xlsx"); },
       "DiskFull: no space left on /tmp/out.xlsx"},
      {[] { throw DiskFull(""); }, "DiskFull: "},
      {[] { throw NotAPdf("notes.txt is not a PDF"); }, "NotAPdf: notes.txt is not a PDF"},
      {[] { throw 42; }, "UnknownError: the conversion stopped with an unknown failure"},
  };
  // -1 lets the conversion succeed; 0 to 3 pick the failure to throw.
  std::atomic<int> which{-1};
  make([&](const std::string&, const std::string&, const std::optional<std::string>&,
           const Progress&) {
    // Read once, so the test and the index use the same value.
    int i = which.load();
    if (i >= 0) cases[i].fail();
    return sample_result();
  });
  // Set once for all passes, as a run leaves the input entry as it is.
  app->in_entry()->setText("/tmp/a.pdf");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].text);
    which = -1;  // a good run first, so there is something to clear
    app->start();
    ASSERT_TRUE(finished());
    // Makes sure there are rows to lose before the failing run starts.
    ASSERT_EQ(app->summary_table()->topLevelItemCount(), 5);
    which = i;
    app->start();
    ASSERT_TRUE(finished());
    expect_failed(QString::fromUtf8(cases[i].text));
  }
}

// ---- password-protected statements ----

TEST_F(Window, PasswordFlow) {
  const std::string RIGHT = "01041990";
  struct Case {
    const char* name;
    // The person's replies in order; nullopt is a cancelled prompt, whereas an empty string is a
    // password that gets tried.
    std::vector<std::optional<std::string>> answers;
    std::vector<bool> prompts;  // the "again" flag of each prompt
    const char* error;          // nullptr: the run succeeds
  };
  // A cancelled prompt ends the run with the failure that raised it: PasswordRequired if none was
  // tried, WrongPassword after a rejected one.
  const Case cases[] = {
      {"right at once", {RIGHT}, {false}, nullptr},
      {"wrong then right", {"12345678", "", RIGHT}, {false, true, true}, nullptr},
      {"cancelled", {std::nullopt}, {false}, "PasswordRequired: stmt.pdf needs a password"},
      {"wrong then cancelled",
       {"12345678", std::nullopt},
       {false, true},
       "WrongPassword: the password for stmt.pdf was not accepted"},
  };
  Calls calls;
  // Behaves like a protected file: no password and a wrong one raise different exceptions, and
  // these decide whether the next prompt carries the "again" flag.
  make([&](const std::string& in, const std::string& out, const std::optional<std::string>& pw,
           const Progress&) {
    calls.add(in, out, pw);
    if (!pw) throw PasswordRequired("stmt.pdf needs a password");
    if (*pw != RIGHT) throw WrongPassword("the password for stmt.pdf was not accepted");
    return sample_result();
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.boxes.clear();
    fake.prompts.clear();
    fake.passwords.assign(c.answers.begin(), c.answers.end());
    {
      std::lock_guard lock(calls.mutex);
      // The recorder serves every case, so it is emptied before each; the counts below are per
      // case.
      calls.paths.clear();
      calls.passwords.clear();
    }
    app->in_entry()->setText("/tmp/stmt.pdf");
    app->out_entry()->setText("/tmp/stmt.xlsx");
    app->start();
    ASSERT_TRUE(finished());
    // Checks both the number of prompts and the flag: false for the first, true for each later
    // one.
    EXPECT_EQ(fake.prompts, c.prompts);
    {
      std::lock_guard lock(calls.mutex);
      // One run without a password, then one per answer given.
      ASSERT_EQ(calls.passwords.size(), 1 + std::count_if(c.answers.begin(), c.answers.end(),
                                                          [](auto& a) { return a.has_value(); }));
      EXPECT_EQ(calls.passwords[0], std::nullopt);
      for (std::size_t i = 1; i < calls.passwords.size(); ++i) {
        // Answer i - 1 goes with run i, since run 0 had no password. "wrong then right" gives four
        // runs for three answers; "cancelled" gives just one.
        EXPECT_EQ(calls.passwords[i], c.answers[i - 1]);
        EXPECT_EQ(calls.paths[i], calls.paths[0]);  // the same paths each time
      }
    }
    if (c.error) {
      expect_failed(QString::fromUtf8(c.error));
    } else {
      EXPECT_EQ(app->status_line()->text(), "Done.  Saved to:  /tmp/stmt.xlsx");
      EXPECT_EQ(app->summary_table()->topLevelItemCount(), 5);
      ASSERT_EQ(fake.boxes.size(), 1u);
      EXPECT_EQ(fake.boxes[0].title, "Success");
    }
    // The password shows nowhere.
    for (const Box& b : fake.boxes) EXPECT_FALSE(b.text.contains(QString::fromStdString(RIGHT)));
    EXPECT_FALSE(app->status_line()->text().contains(QString::fromStdString(RIGHT)));
  }
}

TEST_F(Window, PasswordPromptExplainsTheUsualPassword) {
  // Built from pointer and length, so the hint does not have to end in a null character.
  QString hint = QString::fromUtf8(PASSWORD_HINT.data(), PASSWORD_HINT.size());
  // The hint opens a sentence in the prompt, so its first letter is capitalised here for the
  // comparison.
  hint[0] = hint[0].toUpper();
  for (bool again : {false, true}) {
    QString text = password_prompt(again);
    EXPECT_TRUE(text.contains("date of birth")) << again;
    EXPECT_TRUE(text.contains("incorporation"));
    EXPECT_TRUE(text.contains("DDMMYYYY"));
    // Only a repeated prompt may say that the last password was refused.
    EXPECT_EQ(text.contains("not accepted"), again);
    // The shared hint as a sentence with an example date, in lines that fit the dialog.
    EXPECT_TRUE(QString(text).replace('\n', ' ').contains("protected by a password. " + hint +
                                                          ", for example 01041990."))
        << text.toStdString();
    // Checked line by line, because the text carries its own line breaks; the comparison above
    // undoes them first.
    for (const QString& line : text.split('\n'))
      EXPECT_LE(line.size(), PROMPT_WIDTH) << line.toStdString();
  }
}

// The program's box after a run, answered the ways a person can: only "Open Workbook" opens.
TEST(FinishedRunBox, OnlyOpenWorkbookOpens) {
  // These are the program's own services, so real modal boxes open and the test has to answer them
  // from within.
  const Services qt = qt_services();
  // The button is looked up by its text, as it is not one of the standard buttons; null means that
  // the box has none.
  auto open_button = [](QMessageBox& box) -> QAbstractButton* {
    for (QAbstractButton* b : box.buttons())
      if (b->text() == QString::fromUtf8(OPEN_WORKBOOK_TEXT)) return b;
    return nullptr;
  };
  // Makes an answer that presses the given key on the box.
  auto key = [](Qt::Key k) { return [k](QMessageBox& box) { QTest::keyClick(&box, k); }; };
  const std::tuple<const char*, std::function<void(QMessageBox&)>, bool> answers[] = {
      {"click Open Workbook",
       [&](QMessageBox& box) {
         QAbstractButton* open = open_button(box);
         // Recorded without leaving, because the box has to be closed all the same or the call
         // below would never return.
         if (open == nullptr) ADD_FAILURE() << "no Open Workbook button";
         (open ? open : box.button(QMessageBox::Ok))->click();  // closes the box either way
       },
       true},
      {"click OK", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, false},
      {"Escape", key(Qt::Key_Escape), false},
      {"Enter: OK is the default", key(Qt::Key_Return), false},
  };
  // Pointers to both services, so every answer is tried on the information box and on the warning
  // box, ten combinations in all.
  const std::pair<const OfferOpenFn*, QMessageBox::Icon> boxes[] = {
      {&qt.done_info, QMessageBox::Information}, {&qt.done_warning, QMessageBox::Warning}};
  for (const auto& [offer, icon] : boxes) {
    for (const auto& [name, answer, opens] : answers) {
      SCOPED_TRACE(name);
      QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
      QString seen_title, seen_text;
      QTimer look;  // answers the box once it is up, from inside its own event loop
      look.setInterval(10);
      // answer is copied by name because it is a structured binding, which a reference capture may
      // not take before C++20.
      QObject::connect(&look, &QTimer::timeout, [&, answer = answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may not be up at the first ticks; the timer simply tries again 10 ms later.
        if (box == nullptr || !box->isVisible()) return;
        // Stopped before answering, so a further tick cannot answer the same box twice.
        look.stop();
        // Noted down before the answer, since the box is finished once it is closed.
        seen_icon = box->icon();
        seen_title = box->windowTitle();
        seen_text = box->text();
        answer(*box);
      });
      look.start();
      // Blocks in the box's event loop until the timer has answered; the return value says whether
      // opening was chosen.
      EXPECT_EQ((*offer)(nullptr, "Success", "Saved to:\n/tmp/a.xlsx"), opens);
      EXPECT_EQ(seen_icon, icon);
      EXPECT_EQ(seen_title, "Success");
      EXPECT_EQ(seen_text, "Saved to:\n/tmp/a.xlsx");
    }
  }
}

// ---- the run in the background ----

// A conversion that reports page progress and then waits until the test lets it finish.
struct Held {
  // Must come before released, whose initialiser takes its future from it. If a test leaves early,
  // destroying the promise also makes the future ready, so the waiting worker goes on.
  std::promise<void> release;
  std::shared_future<void> released{release.get_future().share()};
  ConvertFn convert(ConversionResult result) {
    // A local copy, so the conversion holds the future itself and not a pointer to this object.
    auto gate = released;
    return [result, gate](const std::string&, const std::string&, const std::optional<std::string>&,
                          const Progress& progress) {
      // Reported before the wait, so the window can show page 120 for as long as the test holds
      // the run.
      progress(120, 2000);
      gate.wait();
      return result;
    };
  }
};

// The run is held open while the test uses the window, which must keep processing events and must
// keep the paths the run began with.
TEST_F(Window, ProgressShowsWhileTheWindowStaysResponsive) {
  Held held;
  make(held.convert(sample_result()));
  app->in_entry()->setText("/tmp/big.pdf");
  app->out_entry()->setText("/tmp/big.xlsx");
  app->start();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return app->status_line()->text() ==
               QString::fromUtf8("Reading the PDF and building the Excel…  page 120 of 2,000");
      },
      5000));
  expect_running();

  // Picking another file meanwhile: its status stays, the run keeps its own paths.
  fake.open_answer = "/tmp/next.pdf";
  app->browse_in();
  EXPECT_EQ(app->in_entry()->text(), "/tmp/next.pdf");
  EXPECT_EQ(app->out_entry()->text(), "/tmp/big.xlsx");  // not empty, so not replaced
  QTest::qWait(400);                                     // several polls
  // Further polls must not write the progress line back over the newer message.
  EXPECT_EQ(app->status_line()->text(), "PDF selected.  Click \"Convert to Excel\".");
  // Choosing another file does not allow a second start during the run.
  EXPECT_FALSE(app->convert_button()->isEnabled());

  held.release.set_value();
  ASSERT_TRUE(finished());
  EXPECT_EQ(app->status_line()->text(), "Done.  Saved to:  /tmp/big.xlsx");
  ASSERT_EQ(fake.boxes.size(), 1u);
  // The box names the run's own output, although the input entry now shows another file.
  EXPECT_TRUE(fake.boxes[0].text.endsWith("Saved to:\n/tmp/big.xlsx"));
}

TEST_F(Window, QuickRunShowsAtTheFirstPoll) {
  make(returning(sample_result()));
  app->in_entry()->setText("/tmp/a.pdf");
  QElapsedTimer clock;
  clock.start();
  app->start();
  // Half the time to the first poll: enough for the conversion to be done, too short for its
  // result to be taken.
  QTest::qWait(60);
  // Done on the worker already, not yet taken (unless this machine stalled past the first poll).
  if (clock.elapsed() < 110) expect_running();
  ASSERT_TRUE(finished());
  qint64 elapsed = clock.elapsed();
  // The lower bound shows that the result waits for a poll; the upper one allows a second for a
  // slow machine.
  EXPECT_GE(elapsed, 115);
  EXPECT_LT(elapsed, 115 + 1000);
}

// The worker can outlive the window, so what both use has to be owned jointly, not by the window
// alone.
TEST_F(Window, ClosingDuringARunLeavesTheWorkerSafe) {
  Held held;
  make(held.convert(sample_result()));
  app->in_entry()->setText("/tmp/a.pdf");
  app->start();
  // A weak pointer watches the shared state without keeping it alive, which a shared one would do.
  std::weak_ptr<const WorkQueue> queue = app->runs().shared_state();
  ASSERT_TRUE(app->busy());
  app.reset();  // the window goes while the worker still runs
  // The window's share is gone, so what still holds the queue is the running worker.
  ASSERT_FALSE(queue.expired());
  held.release.set_value();
  // Once the conversion returns, the last owner lets go; a queue that stays alive would mean a
  // leak.
  EXPECT_TRUE(QTest::qWaitFor([&] { return queue.expired(); }, 5000));
}

// ---- file choosers ----

TEST_F(Window, BrowseIn) {
  struct Case {
    const char* name;
    // The output entry before, the dialog's answer, then both entries afterwards.
    QString out_before, answer, out_after, in_after;
    bool status_changes;
  };
  // Only an output that is truly empty gets the default. Two spaces are kept here, although start
  // later treats them as blank.
  const Case cases[] = {
      {"cancelled", "", "", "", "typed.pdf", false},
      {"empty output gets the default", "", "/d/s.pdf", "/d/s.pdf#default.xlsx", "/d/s.pdf", true},
      {"blank output is kept", "  ", "/d/s.pdf", "  ", "/d/s.pdf", true},
      {"chosen output is kept", "/o/x.xlsx", "/d/s.pdf", "/o/x.xlsx", "/d/s.pdf", true},
  };
  make(returning(sample_result()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker text, so an untouched status can be told from one that was set again.
    app->status_line()->setText("before");
    app->in_entry()->setText("typed.pdf");
    app->out_entry()->setText(c.out_before);
    fake.open_answer = c.answer;
    app->browse_in();
    EXPECT_EQ(app->in_entry()->text(), c.in_after);
    EXPECT_EQ(app->out_entry()->text(), c.out_after);
    EXPECT_EQ(app->status_line()->text(),
              c.status_changes ? "PDF selected.  Click \"Convert to Excel\"." : "before");
  }
  // Choosing a file shows no box, not even when cancelled.
  EXPECT_TRUE(fake.boxes.empty());
}

// The name offered to the save dialog is the last piece of a path, taken from the output entry or,
// when that is empty, from the input's default name.
TEST_F(Window, BrowseOutSuggestions) {
  struct Case {
    QString out, in, suggested;
  };
  // Both slash kinds separate pieces: "C:\\Reports\\a_26AS.xlsx" offers "a_26AS.xlsx". A path
  // ending in a slash leaves nothing to offer, and with both entries empty a general name is used.
  const Case cases[] = {
      {"C:\\Reports\\a_26AS.xlsx", "D:/in/stmt.PDF", "a_26AS.xlsx"},
      {"", "D:/in/stmt.PDF", "stmt.PDF#default.xlsx"},  // the last piece of the default
      {"", "", "Form26AS.xlsx"},
      {"/out/dir/", "", ""},
      {"   ", "D:/in/stmt.PDF", "   "},  // blanks are a path here
  };
  make(returning(sample_result()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out.toStdString() + " / " + c.in.toStdString());
    // Emptied for each case, so the single entry checked below belongs to this one.
    fake.save_suggestions.clear();
    app->out_entry()->setText(c.out);
    app->in_entry()->setText(c.in);
    fake.save_answer = "";
    app->browse_out();
    ASSERT_EQ(fake.save_suggestions.size(), 1u);
    EXPECT_EQ(fake.save_suggestions[0], c.suggested);
    EXPECT_EQ(app->out_entry()->text(), c.out);  // cancelled: unchanged
  }
  // Unlike choosing the input, choosing where to save leaves the status line as it was.
  app->status_line()->setText("before");
  fake.save_answer = "/chosen/book.xlsx";
  app->browse_out();
  EXPECT_EQ(app->out_entry()->text(), "/chosen/book.xlsx");
  EXPECT_EQ(app->status_line()->text(), "before");
}

}  // namespace
}  // namespace form26as
