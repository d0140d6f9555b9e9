/*
 * Builds the main window and drives a conversion from button click to filled table. start checks
 * the paths and _run launches a detached worker, which shares only the queue and the password's
 * holder with the window. A chain of single-shot timers calls _poll on the main thread until a
 * result arrives; it then goes to _done, to _failed, or back to _run with a password. The widgets
 * are touched on the main thread only, and the disabled convert button keeps runs from
 * overlapping.
 */
#include "window/app.h"

#include <QApplication>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>
#include <utility>

#include "conversion/failures.h"
#include "conversion/texts.h"
#include "text/text.h"
#include "window/format.h"
#include "window/look.h"

namespace form26as {

namespace {

QString q_(const std::string& text) {
  return QString::fromStdString(text);
}

// trim returns a view into the temporary string, so it is copied into a new string before that
// temporary is destroyed at the end of the statement.
std::string trimmed(const QString& text) {
  return std::string(trim(text.toStdString()));
}

QLabel* label(const QString& text, const char* name, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

QFrame* frame(const char* name, QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setObjectName(name);
  return f;
}

// The whole window's style sheet; the colours and fonts of every named part.
QString style_sheet(const QString& disabled_text) {
  QString s = QStringLiteral(R"(
QMainWindow, #central, #body { background: %BG%; }
#header, #title_block, #title, #subtitle { background: %INDIGO%; }
#title { color: white; font: bold 18pt "%FONT%"; }
#subtitle { color: %SOFT%; font: 10pt "%FONT%"; }
#stripe { background: %YELLOW%; }
#card { background: %CARD_BORDER%; }
#card_inner, #entry_row { background: %CARD%; }
#card_title { background: %CARD%; color: %INK%; font: bold 11pt "%FONT%"; }
QLineEdit { font: 10pt "%FONT%"; background: %ENTRY_BG%; color: %INK%;
  border: 1px solid %ENTRY_BORDER%; padding: 5px 4px; }
QPushButton[kind="primary"] { background: %BLUE%; color: white; font: bold 12pt "%FONT%";
  border: 0; padding: 11px 18px; }
QPushButton[kind="primary"]:hover { background: %BLUE_D%; }
QPushButton[kind="primary"]:disabled { background: %BTN_DISABLED%; color: %DISABLED_TEXT%; }
QPushButton[kind="secondary"] { background: %INDIGO%; color: white; font: bold 10pt "%FONT%";
  border: 0; padding: 7px 14px; }
QPushButton[kind="secondary"]:hover { background: %INDIGO_D%; }
QTreeWidget { background: %CARD%; font: 10pt "%FONT%"; border: 1px solid %CARD_BORDER%; }
QTreeWidget::item { height: %ROW_H%px; }
QHeaderView { background: %CARD%; }
QHeaderView::section { background: %INDIGO%; color: white; font: bold 10pt "%FONT%";
  border: 0; border-right: 1px solid %INDIGO_D%; padding: 5px 4px; }
QHeaderView::section:hover { background: %INDIGO_D%; }
#footer, #status, #crafted { background: %INDIGO%; }
#status { color: %SOFT%; font: 9pt "%FONT%"; }
#crafted { color: white; font: bold 9pt "%FONT%"; }
#credit { font: bold 13pt "%FONT%"; }
)");
  const std::pair<const char*, QString> values[] = {
      {"%BG%", BG},
      {"%INDIGO%", INDIGO},
      {"%INDIGO_D%", INDIGO_D},
      {"%BLUE%", BLUE},
      {"%BLUE_D%", BLUE_D},
      {"%YELLOW%", YELLOW},
      {"%CARD%", CARD},
      {"%INK%", INK},
      {"%SOFT%", SOFT_TEXT},
      {"%CARD_BORDER%", CARD_BORDER},
      {"%ENTRY_BG%", ENTRY_BG},
      {"%ENTRY_BORDER%", ENTRY_BORDER},
      {"%BTN_DISABLED%", BTN_DISABLED},
      {"%DISABLED_TEXT%", disabled_text},
      {"%FONT%", UI_FONT},
      {"%ROW_H%", QString::number(ROW_H)},
  };
  // Each key is closed by a percent sign on both sides, so replacing %BLUE% cannot touch %BLUE_D%,
  // and the order of the table does not matter for such pairs.
  for (const auto& [key, value] : values) s.replace(QLatin1String(key), value);
  return s;
}

// Vertical empty space of px pixels of which all but floor give way when the window is short.
void add_gap(QVBoxLayout* stack, int px, int floor) {
  if (floor > 0) stack->addSpacing(floor);
  if (px > floor)
    stack->addSpacerItem(
        new QSpacerItem(0, px - floor, QSizePolicy::Minimum, QSizePolicy::Maximum));
}

// Where a column's cells are aligned.
Qt::Alignment column_alignment(int column) {
  switch (column) {
    case 1:
    case 5:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case 4:
      return Qt::AlignRight | Qt::AlignVCenter;
    default:
      return Qt::AlignCenter;
  }
}

}  // namespace

// The order of the steps matters. column must exist before the header, body and footer add
// themselves to it, and they appear from top to bottom in the order of these calls. The queue is
// made here once and serves all runs of this window.
App::App(Services services_, QWidget* parent)
    : QMainWindow(parent), services(std::move(services_)) {
  setWindowTitle(WINDOW_TITLE);
  resize(START_W, START_H);
  setMinimumSize(MIN_W, MIN_H);
  auto* central = frame("central", this);
  setCentralWidget(central);
  column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  q = std::make_shared<WorkQueue>();
  _styles();
  _header();
  _body();
  _footer();
}

void App::_styles() {
  // Fusion stands for the toolkit's plain built-in theme; everything else comes from the sheet.
  if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  // Read after the style is set, because the palette can depend on the style in force. The colour
  // goes into the sheet for the disabled convert button.
  QString disabled_text =
      QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText).name();
  setStyleSheet(style_sheet(disabled_text));
}

void App::_header() {
  auto* band = frame("header", this);
  band->setFixedHeight(HEADER_H);
  auto* block = frame("title_block", band);
  auto* lines = new QVBoxLayout(block);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  lines->addWidget(label(HEADER_TITLE, "title", block), 0, Qt::AlignLeft);
  lines->addWidget(label(HEADER_SUBTITLE, "subtitle", block), 0, Qt::AlignLeft);
  // The band has no layout of its own, so the block is placed by hand and adjustSize gives it the
  // size its two lines ask for.
  block->move(24, 18);
  block->adjustSize();
  column->addWidget(band);
  auto* stripe = frame("stripe", this);
  stripe->setFixedHeight(STRIPE_H);
  column->addWidget(stripe);
}

// Adds a card to parent and returns its inner frame, whose layout takes the content. The border is
// the outer frame's colour showing through a margin of one pixel. The parent must already have a
// QVBoxLayout, because the cast is not checked. The bottom margin is 0, so callers add their own
// space after the last item.
QWidget* App::_card(QWidget* parent) {
  auto* outer = frame("card", parent);
  auto* border = new QVBoxLayout(outer);
  border->setContentsMargins(1, 1, 1, 1);
  auto* inner = frame("card_inner", outer);
  border->addWidget(inner);
  static_cast<QVBoxLayout*>(parent->layout())->addWidget(outer);
  auto* content = new QVBoxLayout(inner);
  content->setContentsMargins(14, 12, 14, 0);
  content->setSpacing(0);
  return inner;
}

void App::_body() {
  auto* body = frame("body", this);
  auto* stack = new QVBoxLayout(body);
  // 20 on the sides; 16 above and below and 14 after each card, as gaps that shrink to about
  // half when the window is short (see TABLE_MIN_ROWS).
  stack->setContentsMargins(20, 0, 20, 0);
  stack->setSpacing(0);
  column->addWidget(body, 1);
  add_gap(stack, 16, 8);

  // Builds one step card: title, path entry and button. entry is a reference to the member
  // pointer, so in_path and out_path are set here and must not be used before their step has run.
  auto step = [&](const char* title, QLineEdit*& entry, const char* entry_name,
                  const char* button_text, const char* button_name, void (App::*handler)()) {
    QWidget* card = _card(body);
    // card is the inner frame, so its parent is the outer one that sits in the stack. The fixed
    // policy there is what keeps the step cards at their natural height.
    card->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* content = static_cast<QVBoxLayout*>(card->layout());
    content->addWidget(label(title, "card_title", card));
    content->addSpacing(6);
    auto* row = frame("entry_row", card);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    entry = new QLineEdit(row);
    entry->setObjectName(entry_name);
    line->addWidget(entry, 1);
    auto* button = new QPushButton(button_text, row);
    button->setObjectName(button_name);
    button->setProperty("kind", "secondary");
    line->addWidget(button, 0);
    connect(button, &QPushButton::clicked, this, handler);
    content->addWidget(row);
    content->addSpacing(14);
  };
  step(STEP1_TITLE, in_path, "in_entry", BROWSE_TEXT, "browse_in", &App::browse_in);
  add_gap(stack, 14, 7);
  step(STEP2_TITLE, out_path, "out_entry", SAVE_AS_TEXT, "browse_out", &App::browse_out);
  add_gap(stack, 14 + 2, 8);

  btn = new QPushButton(CONVERT_TEXT, body);
  btn->setObjectName("convert");
  btn->setProperty("kind", "primary");
  connect(btn, &QPushButton::clicked, this, &App::start);
  // As wide as its widest text, so that "Working…" does not shrink it.
  btn->setMinimumWidth(btn->sizeHint().width());
  stack->addWidget(btn, 0, Qt::AlignHCenter);
  add_gap(stack, 14, 7);

  QWidget* card = _card(body);
  auto* content = static_cast<QVBoxLayout*>(card->layout());
  content->addWidget(label(SUMMARY_TITLE, "card_title", card));
  content->addSpacing(6);
  tree = new QTreeWidget(card);
  tree->setObjectName("summary");
  // The six columns are also counted in the width loop below, which reads COLUMNS 0 to 5, and in
  // the values array in _done. Adding a column means changing all three.
  tree->setColumnCount(6);
  QStringList headings;
  for (const Column& c : COLUMNS) headings << QString::fromUtf8(c.heading);
  tree->setHeaderLabels(headings);
  tree->setRootIsDecorated(false);
  tree->setItemsExpandable(false);
  tree->setUniformRowHeights(true);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  tree->setFocusPolicy(Qt::NoFocus);
  QHeaderView* heading = tree->header();
  heading->setDefaultAlignment(Qt::AlignCenter);
  heading->setSectionsClickable(true);  // lets the heading show the pointer's "active" colour
  heading->setSectionsMovable(false);
  heading->setStretchLastSection(true);
  for (int i = 0; i < 6; ++i) tree->setColumnWidth(i, COLUMNS[i].width);
  content->addWidget(tree);
  content->addSpacing(10);
  credit_lbl = label(QString(), "credit", card);
  credit_lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // While the label is empty it takes the card's own colour and cannot be seen; _done turns it
  // yellow.
  _credit_look(CARD);
  content->addWidget(credit_lbl, 0, Qt::AlignRight);  // natural width: the yellow hugs the text
  content->addSpacing(12);
  // Spare height below the last card; 14 + 16 of it stay when the window is tall enough.
  stack->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
  add_gap(stack, 14 + 16, 8);

  heading->setFixedHeight(HEADING_H);

  // Room for TABLE_ROWS rows. The start size cannot hold the window at its natural height, so the
  // gaps give way to their floors and the table shrinks, down to TABLE_MIN_ROWS rows with a
  // scroll bar for the rest: nothing overlaps and no row is out of reach. When the window is
  // taller the table grows first, up to its full room; the step cards never change height.
  int chrome = HEADING_H + 2 * tree->frameWidth();
  tree->setMinimumHeight(chrome + TABLE_MIN_ROWS * ROW_H);
  tree->setMaximumHeight(chrome + TABLE_ROWS * ROW_H);
  tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void App::_footer() {
  auto* band = frame("footer", this);
  band->setFixedHeight(FOOTER_H);
  auto* line = new QHBoxLayout(band);
  line->setContentsMargins(14, 0, 14, 0);
  line->setSpacing(28);
  status = label(READY_STATUS, "status", band);
  // A long path is cut off at the window's edge instead of widening the window.
  status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(status, 1, Qt::AlignLeft | Qt::AlignVCenter);
  line->addWidget(label(CRAFTED_TEXT, "crafted", band), 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(band);
}

void App::_credit_look(const char* background) {
  credit_lbl->setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(background, INK));
}

void App::browse_in() {
  QString chosen = services.open_pdf(this);
  // An empty path means that nothing was chosen, so the entries and the status stay as they were.
  if (chosen.isEmpty()) return;
  in_path->setText(chosen);
  // The output path is only filled in when it is empty, so a path the user has chosen or typed is
  // kept.
  if (out_path->text().isEmpty()) out_path->setText(q_(services.default_out(chosen.toStdString())));
  // During a run this also stops _poll from writing page progress, since the line no longer starts
  // with the running status.
  status->setText(SELECTED_STATUS);
}

void App::browse_out() {
  std::string base = out_path->text().toStdString();
  if (base.empty()) {
    // Without an output path the dialog's suggestion comes from the input path, or from
    // FALLBACK_NAME when that is empty too. Only the file name part is passed on to the dialog.
    base = in_path->text().isEmpty() ? std::string(FALLBACK_NAME)
                                     : services.default_out(in_path->text().toStdString());
  }
  QString chosen = services.save_xlsx(this, q_(suggested_name(base)));
  if (!chosen.isEmpty()) out_path->setText(chosen);
}

// Checks the input path first and returns before changing anything when it is blank. After that
// the old results are cleared, so a run that fails leaves an empty table and not the rows of an
// earlier statement.
void App::start() {
  std::string inp = trimmed(in_path->text());
  if (inp.empty()) {
    services.warning(this, QStringLiteral("No file"),
                     QStringLiteral("Please select a Form 26AS PDF first."));
    return;
  }
  std::string out = trimmed(out_path->text());
  if (out.empty()) out = services.default_out(inp);
  // The path is written back, so the entry shows the trimmed or default path that the run will
  // really use.
  out_path->setText(q_(out));
  // Stays disabled until _done or _failed, also while a password is asked for. This keeps a second
  // run from replacing run_in and run_out or mixing its result into the same queue.
  btn->setEnabled(false);
  btn->setText(WORKING_TEXT);
  status->setText(RUNNING_STATUS);
  tree->clear();
  credit_lbl->setText(QString());
  _credit_look(CARD);
  // Kept apart from the entries, so that a retry with a password converts the same files even if
  // the user has edited the entries meanwhile.
  run_in = inp;
  run_out = out;
  std::optional<std::string> no_password;
  _run(no_password);
}

// Starts one worker for run_in and run_out. start calls it without a password; _poll calls it
// again with the one the user gave. On return password is empty.
void App::_run(std::optional<std::string>& password) {
  // The password lives in one place on the heap, shared with the worker, which wipes it when
  // the conversion returns; every copy on the way is wiped here.
  auto secret = std::make_shared<Secret>();
  if (password) {
    secret->emplace(password->data(), password->size());
    // Wiped before the reset, because destroying a string does not clear its bytes.
    wipe(*password);
    password.reset();
  }
  // Set back to zero before the worker starts, so a retry does not show the page numbers of the
  // attempt before it.
  progress_set(*q, 0, 0);
  // Counted before the thread exists, so busy() is already true however late the worker gets
  // going. The worker takes the count back as its last step, and the handler below does so when no
  // thread could be started.
  q->running.fetch_add(1);
  try {
    // The thread gets its own copies of the paths and the shared pointers, and _work is static, so
    // the worker never refers to the window and can outlive it.
    std::thread(&App::_work, q, services.convert, run_in, run_out, secret).detach();
  } catch (const std::exception& e) {  // no thread to be had: the run fails at once
    q->running.fetch_sub(1);
    if (*secret) wipe(**secret);
    _failed(failure_text(e));
    return;
  }
  // The first link of the polling chain. _poll sets the next timer itself while there is no
  // result, so a run has one timer pending at a time.
  QTimer::singleShot(POLL_MS, this, &App::_poll);
}

// Runs on the worker thread and must not touch a widget. Success and failure both end in one
// WorkerResult, which is the only way the outcome reaches the window.
void App::_work(std::shared_ptr<WorkQueue> q, ConvertFn convert, std::string inp, std::string out,
                std::shared_ptr<Secret> password) {
  WorkerResult result;
  try {
    // The callback holds its own share of the queue and only stores the two numbers; _poll picks
    // them up at its next turn.
    Progress progress = [q](int read, int count) { progress_set(*q, read, count); };
    result.result = convert(inp, out, *password, progress);
    result.kind = WorkerResult::Kind::ok;
    result.out_path = out;
  } catch (const WrongPassword& e) {
    result.kind = WorkerResult::Kind::wrong_password;
    result.text = failure_text(e);
  } catch (const PasswordRequired& e) {
    result.kind = WorkerResult::Kind::password_required;
    result.text = failure_text(e);
  } catch (const std::exception& e) {
    result.text = failure_text(e);
  } catch (...) {
    result.text = "UnknownError: the conversion stopped with an unknown failure";
  }
  // Done before the result is queued, so the worker's copy is gone by the time the window can
  // react and start another attempt.
  if (*password) wipe(**password);
  password->reset();
  queue_put(*q, std::move(result));
  // Comes after the put, so once busy() is false the result is already in the queue.
  q->running.fetch_sub(1);
}

bool App::busy() const {
  return q->running.load() > 0;
}

// One turn of the polling chain. Without a result it refreshes the progress and sets the next
// timer; with one it sets no timer, and the chain ends unless _run starts a new one.
void App::_poll() {
  std::optional<WorkerResult> got = queue_take(*q);
  if (!got) {
    // Show the page progress, unless the user has since picked another file.
    if (status->text().startsWith(QString::fromUtf8(RUNNING_STATUS))) {
      auto [read, count] = progress_get(*q);
      status->setText(q_(running_status(read, count)));
    }
    QTimer::singleShot(POLL_MS, this, &App::_poll);
    return;
  }
  using Kind = WorkerResult::Kind;
  if (got->kind == Kind::password_required || got->kind == Kind::wrong_password) {
    std::optional<std::string> password =
        services.ask_password(this, got->kind == Kind::wrong_password);
    if (password) {
      _run(password);  // takes and wipes it
      return;
    }
    _failed(got->text);  // cancelled: the run ends with the reason it stopped
    return;
  }
  if (got->kind == Kind::err) {
    _failed(got->text);
    return;
  }
  _done(*got);
}

// Gives the button back for another try before the message is shown. The paths stay in their
// entries.
void App::_failed(const std::string& text) {
  btn->setEnabled(true);
  btn->setText(CONVERT_TEXT);
  status->setText(FAILED_STATUS);
  services.error(this, QStringLiteral("Conversion failed"), q_(text));
}

void App::_done(const WorkerResult& done) {
  btn->setEnabled(true);
  btn->setText(CONVERT_TEXT);
  const ConversionResult& r = done.result;
  for (const SummaryRow& row : r.rows) {
    // Giving the tree as parent both appends the row and makes the tree its owner, so
    // tree->clear() in start deletes it.
    auto* item = new QTreeWidgetItem(tree);
    const std::string values[6] = {
        row.part,       row.desc,  count_text(row.parties), std::to_string(row.rows),
        inr(row.total), row.nature};
    // The exact text "Credit" decides the row's colour and its tag; any other nature counts as
    // information.
    bool credit = row.nature == "Credit";
    QColor background(credit ? CREDIT_ROW : INFO_ROW);
    for (int i = 0; i < 6; ++i) {
      item->setText(i, q_(values[i]));
      item->setTextAlignment(i, column_alignment(i));
      item->setBackground(i, background);
    }
    // The kind is stored with the first cell, so it can be read from the row without comparing
    // colours.
    item->setData(0, Qt::UserRole, credit ? QStringLiteral("credit") : QStringLiteral("info"));
  }
  credit_lbl->setText(q_(credit_label_text(r.credit)));
  _credit_look(YELLOW);
  status->setText(q_(DONE_STATUS + done.out_path));
  services.info(this, QStringLiteral("Success"), q_(success_text(r.meta, r.credit, done.out_path)));
}

int run_gui(Services services) {
  // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
  // static and not temporary.
  static int argc = 1;
  static char name[] = "form26as-gui";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("form26as"));
  QApplication::setDesktopFileName(QStringLiteral("form26as"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("form26as")));
  // Declared after app and so destroyed before it, as widgets must not outlive the application
  // object.
  App window(std::move(services));
  window.show();
  int rc = QApplication::exec();
  if (window.busy()) {
    // Closing ends the program without waiting for the conversion; skip the static destructors
    // the worker may still be using.
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}

}  // namespace form26as
