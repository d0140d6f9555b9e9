/*
 * Fills a template of Qt style rules with the colours, font and row height of look.h and puts the
 * result on the window. apply_style changes the application's style first, reads the disabled text
 * colour from the palette that follows from it, and passes that colour to style_sheet. Nothing is
 * kept between calls.
 */
#include "window/style_sheet.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>
#include <utility>

#include "window/look.h"

namespace form26as {

QString style_sheet(const QString& disabled_text) {
  // Selectors with # match the object names given in window_layout.cpp, and kind matches the
  // property set on its buttons; a name changed on one side only loses its styling without an
  // error.
  QString s = QStringLiteral(R"(
QMainWindow, #central, #body { background: %BG%; }
#header, #title_block, #title, #subtitle { background: %INDIGO%; }
#title { color: white; font: bold 18pt "%FONT%"; }
#subtitle { color: %SOFT%; font: 10pt "%FONT%"; }
#stripe { background: %YELLOW%; }
#card { background: %CARD_BORDER%; }
#card_inner, #entry_row { background: %CARD%; }
#card_title { background: %CARD%; color: %INK%; font: bold 11pt "%FONT%"; }
#row_caption { background: %CARD%; color: %INK%; font: 10pt "%FONT%"; }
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
  // A placeholder without a row here would stay in the sheet as literal text. ROW_H is also what
  // fit_summary_rows counts per row, so the drawn rows and the table's height agree.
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
  // Replaces every occurrence. The closing percent sign keeps the order of rows free: %BLUE% does
  // not match inside %BLUE_D%.
  for (const auto& [key, value] : values) s.replace(QLatin1String(key), value);
  return s;
}

void apply_style(QWidget& window) {
  // Fusion stands for the toolkit's plain built-in theme; everything else comes from the sheet.
  if (auto* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  // Read after setStyle, since a new style can bring its own palette; name() gives the "#rrggbb"
  // form the sheet needs.
  QString disabled_text =
      QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText).name();
  window.setStyleSheet(style_sheet(disabled_text));
}

}  // namespace form26as
