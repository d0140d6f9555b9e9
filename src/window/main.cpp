#include "window/app.h"
#include "conversion/cleanup.h"

int main() {
  form26as::clean_up_on_signals();
  form26as::launch_gui();
  return 0;
}
