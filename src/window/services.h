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

// A modal message box: title and text, over parent. Returns once the person has closed it.
using BoxFn = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

// The modal message box of a finished run: title and text over parent, with the buttons "Open
// Workbook" (OPEN_WORKBOOK_TEXT) and "OK" (the default, also for Escape and for closing the box).
// Returns once the person has answered: true when they chose to open the workbook.
using OfferOpenFn = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

// Each member is called on the GUI thread, with the window as parent where it takes one, except
// convert. The window copies the whole set when it is built, so whatever the functions capture
// (a test's recorder) must outlive the window. Every member must be set: the window calls them
// without checking.
struct Services {
  // The conversion (see ConvertFn). Runs on a worker thread, possibly after the window has gone:
  // it must not touch the window or anything the GUI thread may free meanwhile.
  ConvertFn convert;
  // The conversion that also reconciles with the books given (see convert() and BooksRequest
  // in conversion/convert.h); same rules as convert.
  std::function<ConvertFn(const BooksRequest& books)> convert_with_books;
  // The workbook path offered for a statement path (the program: default_out()).
  std::function<std::string(const std::string&)> default_out;
  BoxFn warning, error;  // modal boxes
  // The box after a run that succeeded: with an information icon, or with a warning icon when
  // the statement's checks failed.
  OfferOpenFn done_info, done_warning;
  // Opens the file at path in the desktop's default program for its type and returns without
  // waiting for it; false when no program could be started. A program that starts and then fails
  // on the file is not seen.
  std::function<bool(const QString& path)> open_file;
  std::function<QString(QWidget* parent)> open_pdf;    // chosen path, empty when cancelled
  std::function<QString(QWidget* parent)> open_books;  // the same, for a books file
  std::function<QString(QWidget* parent, const QString& suggested)> save_xlsx;  // same
  // The statement's password, or nothing when the user cancels; again: the last one was wrong.
  // The window wipes what it is given once the password has served; an implementation should
  // wipe its own copies (the dialog's text, any UTF-8 buffer) before returning.
  std::function<std::optional<std::string>(QWidget* parent, bool again)> ask_password;
};

// Qt's message boxes, file dialogs and a masked password prompt; convert, convert_with_books and
// default_out are left empty for the caller to set. Throws nothing. The functions need a
// QApplication and the GUI thread, and each blocks in a modal dialog until the person answers.
Services qt_services();

// The longest line of the password prompt's explanation, in characters.
inline constexpr int PROMPT_WIDTH = 76;

// The text of the password prompt: that the statement is protected, what its password usually
// is (PASSWORD_HINT with an example date, in lines of at most PROMPT_WIDTH characters) and, when
// again, first that the last password was not accepted. Throws nothing.
QString password_prompt(bool again);

}  // namespace form26as
