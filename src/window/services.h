// What the window calls outside itself: the conversion, the default output path, message boxes,
// file dialogs and the password prompt. Tests replace any of them; the program uses Qt's.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "window/worker.h"  // ConvertFn

class QWidget;

namespace form26as {

using BoxFn = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

struct Services {
  ConvertFn convert;  // runs on a worker thread
  std::function<std::string(const std::string&)> default_out;
  BoxFn warning, error, info;                        // modal boxes
  std::function<QString(QWidget* parent)> open_pdf;  // chosen path, empty when cancelled
  std::function<QString(QWidget* parent, const QString& suggested)> save_xlsx;  // same
  // The statement's password, or nothing when the user cancels; again: the last one was wrong.
  std::function<std::optional<std::string>(QWidget* parent, bool again)> ask_password;
};

// Qt's message boxes, file dialogs and a masked password prompt; no conversion.
Services qt_services();

// The longest line of the password prompt's explanation, in characters.
inline constexpr int PROMPT_WIDTH = 76;

// The text of the password prompt: that the statement is protected, what its password usually
// is (PASSWORD_HINT with an example date, in lines of at most PROMPT_WIDTH characters) and, when
// again, first that the last password was not accepted.
QString password_prompt(bool again);

}  // namespace form26as
