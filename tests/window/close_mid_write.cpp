// The window program as launch_gui runs it (run_gui, the real conversion), driven from inside:
// converts argv[1] into argv[2] and closes the window once every page is read and the
// workbook's file (open, without a name, in the output's folder) exists, that is while the
// workbook is written.
// Prints "closed while writing" before it closes; exits 3 when the conversion ended first.
#include <sys/stat.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>

#include "conversion/convert.h"
#include "fake.h"
#include "window/launch.h"
#include "window/main_window.h"

namespace {

using namespace form26as;

QString input, output;
std::atomic<bool> all_read{false};

MainWindow* the_window() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<MainWindow*>(w)) return window;
  return nullptr;
}

// The workbook's file is made like an ordinary new file (readable by others under the usual
// umask); the rows' and the sheets' temporary files in the same folder are private.
bool workbook_being_written() {
  if (!all_read) return false;
  const std::string folder = QFileInfo(output).absolutePath().toStdString() + "/";
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
    struct stat st {};
    if (target.rfind(folder, 0) == 0 && target.ends_with("(deleted)") &&
        ::stat(e.path().c_str(), &st) == 0 && (st.st_mode & 0044) != 0)
      return true;
  }
  return false;
}

// Runs once the application exists (a pre-routine): the timers fire inside run_gui's loop.
void drive() {
  QTimer::singleShot(0, [] {
    MainWindow* window = the_window();
    if (!window) QCoreApplication::exit(4);
    window->in_entry()->setText(input);
    window->out_entry()->setText(output);
    window->start();
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, [window] {
      if (!window->busy()) {
        window->close();  // finished before it could be closed mid-write
      } else if (workbook_being_written()) {
        std::puts("closed while writing");
        std::fflush(stdout);
        window->close();
      }
    });
    poll->start(1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  input = QString::fromLocal8Bit(argv[1]);
  output = QString::fromLocal8Bit(argv[2]);
  qAddPreRoutine(drive);
  testing::Fake fake;
  Services services = testing::fake_services(
      fake, [](const std::string& in, const std::string& out,
               const std::optional<std::string>& password, const Progress& progress) {
        return convert(in, out, password, [&](int read, int count) {
          if (read == count) all_read = true;
          progress(read, count);
        });
      });
  run_gui(std::move(services));
  return 3;
}
