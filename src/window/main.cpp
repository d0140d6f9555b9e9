/*
 * Sets up cleanup on signals before the window can start a conversion.
 */
#include "conversion/cleanup.h"
#include "window/launch.h"

int main() {
  form26as::clean_up_on_signals();
  form26as::launch_gui();
  return 0;
}
