#include "window/summary_card.h"

#include <QColor>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>
#include <QTreeWidget>
#include <string>

#include "window/format.h"
#include "window/look.h"

namespace form26as {

namespace {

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

QTreeWidget* make_summary_table(QWidget* parent) {
  auto* table = new QTreeWidget(parent);
  table->setObjectName("summary");
  table->setColumnCount(6);
  QStringList headings;
  for (const Column& c : COLUMNS) headings << QString::fromUtf8(c.heading);
  table->setHeaderLabels(headings);
  table->setRootIsDecorated(false);
  table->setItemsExpandable(false);
  table->setUniformRowHeights(true);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setFocusPolicy(Qt::NoFocus);
  QHeaderView* heading = table->header();
  heading->setDefaultAlignment(Qt::AlignCenter);
  heading->setSectionsClickable(true);  // lets the heading show the pointer's "active" colour
  heading->setSectionsMovable(false);
  heading->setStretchLastSection(true);
  for (int i = 0; i < 6; ++i) table->setColumnWidth(i, COLUMNS[i].width);
  return table;
}

void fit_summary_rows(QTreeWidget& table) {
  table.header()->setFixedHeight(HEADING_H);
  // Room for TABLE_ROWS rows. The start size cannot hold the window at its natural height, so the
  // gaps give way to their floors and the table shrinks, down to TABLE_MIN_ROWS rows with a
  // scroll bar for the rest: nothing overlaps and no row is out of reach. When the window is
  // taller the table grows first, up to its full room; the step cards never change height.
  int chrome = HEADING_H + 2 * table.frameWidth();
  table.setMinimumHeight(chrome + TABLE_MIN_ROWS * ROW_H);
  table.setMaximumHeight(chrome + TABLE_ROWS * ROW_H);
  table.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void show_summary(QTreeWidget& table, const std::vector<SummaryRow>& rows) {
  for (const SummaryRow& row : rows) {
    auto* item = new QTreeWidgetItem(&table);
    const std::string values[6] = {
        row.part,       row.desc,  count_text(row.parties), std::to_string(row.rows),
        inr(row.total), row.nature};
    bool credit = row.nature == "Credit";
    QColor background(credit ? CREDIT_ROW : INFO_ROW);
    for (int i = 0; i < 6; ++i) {
      item->setText(i, QString::fromStdString(values[i]));
      item->setTextAlignment(i, column_alignment(i));
      item->setBackground(i, background);
    }
    item->setData(0, Qt::UserRole, credit ? QStringLiteral("credit") : QStringLiteral("info"));
  }
}

void paint_credit(QLabel& credit, const char* background) {
  credit.setStyleSheet(QStringLiteral("background: %1; color: %2;").arg(background, INK));
}

}  // namespace form26as
