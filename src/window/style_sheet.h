// The window's style sheet: the colours and fonts of every named part (see look.h).
#pragma once

#include <QString>

class QWidget;

namespace form26as {

// The whole style sheet, with disabled_text (a colour such as "#a0a0a0") as the text colour of
// the disabled convert button.
QString style_sheet(const QString& disabled_text);

// Gives the whole application Qt's plain Fusion style (when Qt has it) and window the style
// sheet. Call it on the GUI thread with a QApplication alive, before the window's parts are
// built, so that they are sized with the sheet's fonts. Throws nothing.
void apply_style(QWidget& window);

}  // namespace form26as
