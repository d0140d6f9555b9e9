#include "window/window_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "window/look.h"
#include "window/summary_card.h"

namespace form26as {

namespace {

QLabel* label(const QString& text, const char* name, QWidget* parent) {
  auto* made = new QLabel(text, parent);
  made->setObjectName(name);
  return made;
}

QFrame* frame(const char* name, QWidget* parent) {
  auto* made = new QFrame(parent);
  made->setObjectName(name);
  return made;
}

// Vertical empty space of px pixels of which all but floor give way when the window is short.
void add_gap(QVBoxLayout* stack, int px, int floor) {
  if (floor > 0) stack->addSpacing(floor);
  if (px > floor)
    stack->addSpacerItem(
        new QSpacerItem(0, px - floor, QSizePolicy::Minimum, QSizePolicy::Maximum));
}

// A card with a one-pixel border at the end of parent's column; gives its inside, whose
// vertical layout takes the card's content.
QWidget* add_card(QWidget* parent) {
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

void add_header(QMainWindow& window, QVBoxLayout* column) {
  auto* band = frame("header", &window);
  band->setFixedHeight(HEADER_H);
  auto* block = frame("title_block", band);
  auto* lines = new QVBoxLayout(block);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(0);
  lines->addWidget(label(HEADER_TITLE, "title", block), 0, Qt::AlignLeft);
  lines->addWidget(label(HEADER_SUBTITLE, "subtitle", block), 0, Qt::AlignLeft);
  block->move(24, 18);
  block->adjustSize();
  column->addWidget(band);
  auto* stripe = frame("stripe", &window);
  stripe->setFixedHeight(STRIPE_H);
  column->addWidget(stripe);
}

// A row of card: an entry and a button beside it, after a label when one is given.
void add_entry_row(QWidget* card, const char* caption, const char* entry_name,
                   const char* button_text, const char* button_name, QLineEdit*& entry,
                   QPushButton*& button) {
  auto* row = frame("entry_row", card);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  if (caption != nullptr) line->addWidget(label(caption, "row_caption", row), 0);
  entry = new QLineEdit(row);
  entry->setObjectName(entry_name);
  line->addWidget(entry, 1);
  button = new QPushButton(button_text, row);
  button->setObjectName(button_name);
  button->setProperty("kind", "secondary");
  line->addWidget(button, 0);
  static_cast<QVBoxLayout*>(card->layout())->addWidget(row);
}

// A step card: its title over an entry and a button beside it; gives the card for more rows.
QWidget* add_step(QWidget* body, const char* title, const char* entry_name, const char* button_text,
                  const char* button_name, QLineEdit*& entry, QPushButton*& button) {
  QWidget* card = add_card(body);
  card->parentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* content = static_cast<QVBoxLayout*>(card->layout());
  content->addWidget(label(title, "card_title", card));
  content->addSpacing(6);
  add_entry_row(card, nullptr, entry_name, button_text, button_name, entry, button);
  content->addSpacing(14);
  return card;
}

void add_body(QMainWindow& window, QVBoxLayout* column, WindowParts& parts) {
  auto* body = frame("body", &window);
  auto* stack = new QVBoxLayout(body);
  // 20 on the sides; 16 above and below and 14 after each card, as gaps that shrink to about
  // half when the window is short (see TABLE_MIN_ROWS).
  stack->setContentsMargins(20, 0, 20, 0);
  stack->setSpacing(0);
  column->addWidget(body, 1);
  add_gap(stack, 16, 8);
  QWidget* first = add_step(body, STEP1_TITLE, "in_entry", BROWSE_TEXT, "browse_in", parts.in_entry,
                            parts.browse_in);
  // The books to reconcile with, when the person keeps them: a row of the same card, so that the
  // window needs no more height than one row.
  auto* first_rows = static_cast<QVBoxLayout*>(first->layout());
  delete first_rows->takeAt(first_rows->count() - 1);  // the card's end spacing, put back below
  first_rows->addSpacing(4);
  add_entry_row(first, BOOKS_TEXT, "books_entry", BROWSE_TEXT, "browse_books", parts.books_entry,
                parts.browse_books);
  parts.books_entry->setPlaceholderText(QStringLiteral("CSV, XLSX or XLS: the TDS receivable"));
  first_rows->addSpacing(8);
  add_gap(stack, 10, 4);
  add_step(body, STEP2_TITLE, "out_entry", SAVE_AS_TEXT, "browse_out", parts.out_entry,
           parts.browse_out);
  add_gap(stack, 14 + 2, 8);

  parts.convert = new QPushButton(CONVERT_TEXT, body);
  parts.convert->setObjectName("convert");
  parts.convert->setProperty("kind", "primary");
  // As wide as its widest text, so that "Working…" does not shrink it.
  parts.convert->setMinimumWidth(parts.convert->sizeHint().width());
  stack->addWidget(parts.convert, 0, Qt::AlignHCenter);
  add_gap(stack, 14, 7);

  QWidget* card = add_card(body);
  auto* content = static_cast<QVBoxLayout*>(card->layout());
  content->addWidget(label(SUMMARY_TITLE, "card_title", card));
  content->addSpacing(6);
  parts.summary = make_summary_table(card);
  content->addWidget(parts.summary);
  content->addSpacing(10);
  parts.credit = label(QString(), "credit", card);
  parts.credit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  paint_credit(*parts.credit, CARD);
  content->addWidget(parts.credit, 0, Qt::AlignRight);  // natural width: the yellow hugs the text
  content->addSpacing(12);
  // Spare height below the last card; 14 + 16 of it stay when the window is tall enough.
  stack->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Preferred));
  add_gap(stack, 14 + 16, 8);
  fit_summary_rows(*parts.summary);
}

void add_footer(QMainWindow& window, QVBoxLayout* column, WindowParts& parts) {
  auto* band = frame("footer", &window);
  band->setFixedHeight(FOOTER_H);
  auto* line = new QHBoxLayout(band);
  line->setContentsMargins(14, 0, 14, 0);
  line->setSpacing(28);
  parts.status = label(READY_STATUS, "status", band);
  // A long path is cut off at the window's edge instead of widening the window.
  parts.status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(parts.status, 1, Qt::AlignLeft | Qt::AlignVCenter);
  line->addWidget(label(CRAFTED_TEXT, "crafted", band), 0, Qt::AlignRight | Qt::AlignVCenter);
  column->addWidget(band);
}

}  // namespace

WindowParts lay_out(QMainWindow& window) {
  window.setWindowTitle(WINDOW_TITLE);
  window.resize(START_W, START_H);
  window.setMinimumSize(MIN_W, MIN_H);
  auto* central = frame("central", &window);
  window.setCentralWidget(central);
  auto* column = new QVBoxLayout(central);  // header, stripe, body, footer
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  WindowParts parts;
  add_header(window, column);
  add_body(window, column, parts);
  add_footer(window, column, parts);
  return parts;
}

}  // namespace form26as
