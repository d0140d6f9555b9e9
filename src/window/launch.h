// Starting the window as a program.
#pragma once

#include <QApplication>
#include <memory>

#include "window/services.h"

namespace form26as {

// Makes the process's one QApplication (argc must outlive it). Qt takes the user's locale for
// the whole C library, numbers included, and the workbook library formats its row heights,
// column widths and numbers with printf: under a locale with a decimal comma it would write
// "12,5" where the file format needs "12.5", and Excel would find the workbook damaged. So the
// numeric part of the locale goes back to "C"; the rest stays the user's. Call it once, on the
// main thread, before any conversion starts.
std::unique_ptr<QApplication> make_application(int& argc, char** argv);

// Creates the QApplication, shows a MainWindow with services and runs Qt's event loop until the
// window closes; gives the loop's exit code. Call it once per process, on the main thread, with
// no QApplication alive. When the window closes while a conversion still runs, this ends the
// process itself rather than let static destructors run under the worker, so it then never
// returns: it removes the temporary files of the conversion (its half-written workbook), flushes
// stdio and calls std::_Exit, at once, without waiting for the worker.
int run_gui(Services services);

// The program: run_gui with Qt's dialogs and boxes, the real conversion and its default output
// path.
void launch_gui();

}  // namespace form26as
