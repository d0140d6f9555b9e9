// Stand-ins for the window's services: boxes, dialogs and prompts are recorded, never shown.
#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "window/services.h"

namespace form26as::testing {

struct Box {
  QString kind, title, text;
};

struct Fake {
  std::vector<Box> boxes;
  QString open_answer;                               // the open dialog's answer
  QString save_answer;                               // the save dialog's answer
  std::vector<QString> save_suggestions;             // names the save dialog was offered
  std::deque<std::optional<std::string>> passwords;  // answers to the password prompt
  std::vector<bool> prompts;                         // one per prompt: "again" flag
  bool choose_open = false;                          // a finished run's box: "Open Workbook"?
  bool open_works = true;                            // what open_file gives
  std::vector<QString> opened;                       // paths given to open_file
  QString books_answer;                              // the books dialog's answer
  std::vector<std::string> books;                    // books files runs were given
};

// Services that record into fake and run the given conversion. default_out marks its input so a
// test sees which path it was given.
inline Services fake_services(Fake& fake, ConvertFn convert) {
  Services s;
  s.convert = convert;
  // Books are recorded; the conversion is the same stand-in.
  s.convert_with_books = [&fake, convert](const BooksRequest& books) {
    fake.books.push_back(books.file);
    return convert;
  };
  s.default_out = [](const std::string& in) { return in + "#default.xlsx"; };
  auto box = [&fake](const char* kind) {
    return [&fake, kind](QWidget*, const QString& title, const QString& text) {
      fake.boxes.push_back({kind, title, text});
    };
  };
  s.warning = box("warning");
  s.error = box("error");
  // A finished run's box is recorded with the kind of its icon.
  auto offer = [&fake](const char* kind) {
    return [&fake, kind](QWidget*, const QString& title, const QString& text) {
      fake.boxes.push_back({kind, title, text});
      return fake.choose_open;
    };
  };
  s.done_info = offer("info");
  s.done_warning = offer("warning");
  s.open_file = [&fake](const QString& path) {
    fake.opened.push_back(path);
    return fake.open_works;
  };
  s.open_pdf = [&fake](QWidget*) { return fake.open_answer; };
  s.open_books = [&fake](QWidget*) { return fake.books_answer; };
  s.save_xlsx = [&fake](QWidget*, const QString& suggested) {
    fake.save_suggestions.push_back(suggested);
    return fake.save_answer;
  };
  s.ask_password = [&fake](QWidget*, bool again) -> std::optional<std::string> {
    fake.prompts.push_back(again);
    if (fake.passwords.empty()) return std::nullopt;
    auto answer = fake.passwords.front();
    fake.passwords.pop_front();
    return answer;
  };
  return s;
}

}  // namespace form26as::testing
