#include "window/launch.h"

#include <QApplication>
#include <QIcon>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "conversion/cleanup.h"
#include "conversion/convert.h"
#include "window/main_window.h"

namespace form26as {

std::unique_ptr<QApplication> make_application(int& argc, char** argv) {
  auto app = std::make_unique<QApplication>(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  return app;
}

int run_gui(Services services) {
  static int argc = 1;
  static char name[] = "form26as-gui";
  static char* argv[] = {name, nullptr};
  const std::unique_ptr<QApplication> app = make_application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("form26as"));
  QApplication::setDesktopFileName(QStringLiteral("form26as"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("form26as")));
  MainWindow window(std::move(services));
  window.show();
  int rc = QApplication::exec();
  if (window.busy()) {
    // Closing ends the program without waiting for the conversion; skip the static destructors
    // the worker may still be using. The workbook it was writing has no name (its files go with
    // the process); the call stops it from taking the output's name in the moments left, and
    // removes its hidden name on a file system without nameless files.
    remove_temporary_files();
    std::fflush(nullptr);
    std::_Exit(rc);
  }
  return rc;
}

void launch_gui() {
  Services services = qt_services();
  services.convert = [](const std::string& inp, const std::string& out,
                        const std::optional<std::string>& password,
                        const Progress& progress) { return convert(inp, out, password, progress); };
  services.convert_with_books = [](const BooksRequest& books) -> ConvertFn {
    return [books](const std::string& inp, const std::string& out,
                   const std::optional<std::string>& password, const Progress& progress) {
      return convert(inp, out, password, progress, books);
    };
  };
  services.default_out = default_out;
  run_gui(std::move(services));
}

}  // namespace form26as
