#include "window/app.h"
#include "workbook/save.h"

int main() {
  form26as::remove_temps_on_signals();
  form26as::launch_gui();
  return 0;
}
