// The window with the real conversion on the shared sample statement; boxes and prompts go
// through the fake services, the conversion and the default output path are the real ones.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/convert.h"
#include "fake.h"
#include "statement_gen/statement_gen.h"
#include "support/xlsx_reader.h"
#include "window/format.h"
#include "window/main_window.h"

namespace form26as {
namespace {

const QString SAMPLES = QStringLiteral(FORM26AS_SHARED_DIR "/samples");

QJsonObject expected_for(const QString& sample) {
  QFile file(SAMPLES + "/" + sample + ".expected.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return QJsonDocument::fromJson(file.readAll()).object();
}

class RealRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The samples are copied, so that the workbooks land beside the copies.
    for (const char* sample : {"basic.pdf", "multipage.pdf"})
      ASSERT_TRUE(QFile::copy(SAMPLES + "/" + sample, dir.filePath(sample)));
    pdf = dir.filePath("basic.pdf");
    // The real conversion, its page progress recorded on the way to the window.
    Services services = testing::fake_services(
        fake, [this](const std::string& in, const std::string& out,
                     const std::optional<std::string>& password, const Progress& progress) {
          return convert(in, out, password, [&](int read, int count) {
            last_progress.store(std::uint64_t(read) << 32 | std::uint32_t(count));
            progress(read, count);
          });
        });
    services.default_out = default_out;
    services.convert_with_books = [this](const BooksRequest& books) -> ConvertFn {
      fake.books.push_back(books.file);
      return [books](const std::string& in, const std::string& out,
                     const std::optional<std::string>& password, const Progress& progress) {
        return convert(in, out, password, progress, books);
      };
    };
    app = std::make_unique<MainWindow>(std::move(services));
    app->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.get()));
  }
  bool finished() {
    return QTest::qWaitFor([&] { return app->convert_button()->isEnabled(); }, 90000);
  }

  // The table, the credit label, the status and the box against the sample's expected results.
  void expect_result(const QString& sample, const QString& out) {
    QJsonObject expected = expected_for(sample);
    QJsonObject meta = expected["meta"].toObject();
    QJsonArray rows = expected["summary"].toArray();
    ASSERT_EQ(app->summary_table()->topLevelItemCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
      QJsonArray want = rows[i].toArray();
      QTreeWidgetItem* got = app->summary_table()->topLevelItem(i);
      SCOPED_TRACE(want[0].toString().toStdString());
      EXPECT_EQ(got->text(0), want[0].toString());
      EXPECT_EQ(got->text(1), want[1].toString());
      EXPECT_EQ(got->text(2),
                want[2].isString() ? want[2].toString() : QString::number(want[2].toInt()));
      EXPECT_EQ(got->text(3), QString::number(want[3].toInt()));
      EXPECT_EQ(got->text(4), QString::fromStdString(inr(want[4].toDouble())));
      EXPECT_EQ(got->text(5), want[5].toString());
      EXPECT_EQ(got->data(0, Qt::UserRole).toString(),
                want[5].toString() == "Credit" ? "credit" : "info");
    }
    EXPECT_EQ(app->credit_label()->text(),
              QString::fromStdString(credit_label_text(NUMBERED, expected["credit"].toDouble())));
    EXPECT_EQ(app->status_line()->text(), "Done.  Saved to:  " + out);
    ASSERT_FALSE(fake.boxes.empty());
    EXPECT_EQ(fake.boxes.back().title, "Success");
    EXPECT_TRUE(
        fake.boxes.back().text.contains("Assessee: " + meta["Name of Assessee"].toString() + "\n"));
    EXPECT_TRUE(fake.boxes.back().text.contains(
        "PAN: " + meta["PAN"].toString() + "   FY: " + meta["Financial Year"].toString() + "\n"));
    EXPECT_GT(QFile(out).size(), 0);
  }

  QTemporaryDir dir;
  QString pdf;
  std::atomic<std::uint64_t> last_progress{0};  // pages read << 32 | page count
  testing::Fake fake;
  std::unique_ptr<MainWindow> app;
};

// The numbers the sheets hold in their XML (row heights, column widths, cell values) that are
// not written with a decimal point: what a user's decimal-comma locale would make of them.
std::vector<std::string> numbers_with_commas(const std::string& workbook) {
  static const std::regex NUMBER(R"re((?:ht|width)="[^"]*,[^"]*"|<v>[^<]*,[^<]*</v>)re");
  std::vector<std::string> found;
  for (int n = 1;; ++n) {
    std::string xml;
    try {
      xml = xlsx::read_part(workbook, "xl/worksheets/sheet" + std::to_string(n) + ".xml");
    } catch (const std::runtime_error&) {
      EXPECT_GT(n, 1) << "no sheet in " << workbook;
      return found;
    }
    for (std::sregex_iterator it(xml.begin(), xml.end(), NUMBER), end; it != end; ++it)
      found.push_back("sheet" + std::to_string(n) + ": " + it->str());
  }
}

TEST_F(RealRun, SampleStatementWithTheDefaultOutput) {
  app->in_entry()->setText(pdf);
  app->start();
  QString out = dir.filePath("basic_26AS.xlsx");
  EXPECT_EQ(app->out_entry()->text(), out);
  ASSERT_TRUE(finished());
  expect_result("basic", out);
  // Also when the user's locale writes numbers with a decimal comma (ctest runs this test once
  // more under such a locale).
  const auto commas = numbers_with_commas(out.toStdString());
  EXPECT_TRUE(commas.empty()) << commas.size() << " numbers with a comma, e.g. " << commas.front();
  QTest::qWait(50);  // the box would have let the layout settle
  app->grab().save(QStringLiteral(WINDOW_PNG_DIR "/window.png"));
}

// The window keeps the user's locale for text but writes numbers as the file formats need them.
// Under ctest's decimal-comma run this holds against de_DE.UTF-8; otherwise against C.
TEST(Locale, NumbersAreWrittenWithAPointWhateverTheUsersLocale) {
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  char text[32];
  std::snprintf(text, sizeof text, "%.16G", 12.5);
  EXPECT_STREQ(text, "12.5");
  if (const char* all = std::getenv("LC_ALL"); all && std::string(all) == "de_DE.UTF-8") {
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");  // the rest stays the user's
  }
}

TEST_F(RealRun, LongerStatementReportsItsPages) {
  app->in_entry()->setText(dir.filePath("multipage.pdf"));
  app->start();
  ASSERT_TRUE(finished());
  expect_result("multipage", dir.filePath("multipage_26AS.xlsx"));
  std::uint64_t last = last_progress.load();
  EXPECT_EQ(last >> 32, 21u);          // every page read
  EXPECT_EQ(last & 0xFFFFFFFFu, 21u);  // of 21
}

TEST_F(RealRun, CreditNotBookedFinalIsToldInTheSuccessBox) {
  const QString statement = dir.filePath("reconcile.pdf");
  gen::draw_statement(gen::reconcile_statement(), statement.toStdString());
  app->in_entry()->setText(statement);
  app->start();
  ASSERT_TRUE(finished());
  ASSERT_FALSE(fake.boxes.empty());
  EXPECT_EQ(fake.boxes.back().title, "Success");
  // O 3,850.00 in one transaction, P 13,500.00 in three, U 69,820.00 in four.
  EXPECT_TRUE(fake.boxes.back().text.contains(QString::fromUtf8(
      "₹ 87,170.00 of the credit, in 8 transactions, is not yet booked final (status O, P, U)")))
      << fake.boxes.back().text.toStdString();
}

// The books row with the real reconciliation: a ledger short for one deductor and in excess for
// another gives that one line in the box, and the workbook its two sheets.
TEST_F(RealRun, BooksAreReconciledAndTheBoxGivesTheOutcome) {
  const QString statement = dir.filePath("reconcile.pdf");
  gen::draw_statement(gen::reconcile_statement(), statement.toStdString());
  QFile books(dir.filePath("ledger.csv"));
  ASSERT_TRUE(books.open(QIODevice::WriteOnly));
  books.write(
      "Date,TAN,TDS\n15-05-2024,MUMS10455K,1200\n31-08-2024,MUMS10455K,1550\n"
      "31-10-2024,MUMS10455K,990\n30-11-2024,MUMS10455K,1120\n20-02-2025,MUMS10455K,960\n"
      "31-03-2025,MUMS10455K,1425\n01-07-2024,LKNG04567C,11500\n");
  books.close();
  fake.books_answer = books.fileName();
  QTest::mouseClick(app->findChild<QPushButton*>("browse_books"), Qt::LeftButton);
  app->in_entry()->setText(statement);
  app->start();
  ASSERT_TRUE(finished());
  ASSERT_FALSE(fake.boxes.empty());
  EXPECT_TRUE(fake.boxes.back().text.contains(QString::fromUtf8(
      "Books ledger.csv: 1 deductor short in the statement (-₹ 500.00), 1 deductor in excess "
      "(₹ 7,400.00); see the Reconciliation sheet.")))
      << fake.boxes.back().text.toStdString();
  QTest::qWait(50);
  app->grab().save(QStringLiteral(WINDOW_PNG_DIR "/window-books.png"));
}

TEST_F(RealRun, PasswordProtectedStatement) {
  if (QStandardPaths::findExecutable("qpdf").isEmpty()) GTEST_SKIP() << "qpdf is not installed";
  QString locked = dir.filePath("locked.pdf");
  int rc = QProcess::execute("qpdf",
                             {"--encrypt", "01041990", "owner-secret", "256", "--", pdf, locked});
  ASSERT_EQ(rc, 0);
  fake.passwords = {std::string("31121999"), std::string("01041990")};
  app->in_entry()->setText(locked);
  app->out_entry()->setText(dir.filePath("locked.xlsx"));
  app->start();
  ASSERT_TRUE(finished());
  EXPECT_EQ(fake.prompts, (std::vector<bool>{false, true}));  // asked, then told it was wrong
  expect_result("basic", dir.filePath("locked.xlsx"));
}

TEST_F(RealRun, MissingFileFails) {
  app->in_entry()->setText(dir.filePath("nowhere.pdf"));
  app->start();
  ASSERT_TRUE(finished());
  EXPECT_EQ(app->status_line()->text(), "Could not process the file.");
  ASSERT_EQ(fake.boxes.size(), 1u);
  EXPECT_EQ(fake.boxes[0].title, "Conversion failed");
  EXPECT_TRUE(fake.boxes[0].text.contains(": ")) << fake.boxes[0].text.toStdString();
  EXPECT_EQ(app->summary_table()->topLevelItemCount(), 0);
}

// Closing the window while the workbook is written ends the program at once, without waiting for
// the conversion; nothing of the workbook may stay in the output folder. The program is run for
// real (run_gui with the real conversion) on a statement long enough to be still writing.
TEST(ClosingTheWindow, WhileTheWorkbookIsWrittenLeavesNothingBehind) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString pdf = dir.filePath("long.pdf");
  gen::DrawOptions quick;
  quick.collect = false;
  quick.watermark = false;
  gen::draw_statement(gen::large_statement(300), pdf.toStdString(), quick);
  const QString books = dir.filePath("books");
  ASSERT_TRUE(QDir(dir.path()).mkdir("books"));

  QProcess run;
  run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  run.start(QStringLiteral(CLOSE_MID_WRITE_BIN), {pdf, books + "/long.xlsx"});
  ASSERT_TRUE(run.waitForFinished(100000));
  ASSERT_TRUE(run.readAllStandardOutput().contains("closed while writing"))
      << "the conversion ended before the window could be closed; exit code " << run.exitCode();
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  const QStringList left =
      QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  EXPECT_TRUE(left.isEmpty()) << "left behind: " << left.join(", ").toStdString();
}

}  // namespace
}  // namespace form26as
