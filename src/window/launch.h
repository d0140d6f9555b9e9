// Starting the window as a program.
#pragma once

#include "window/services.h"

namespace form26as {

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
