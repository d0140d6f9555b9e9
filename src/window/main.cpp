#include "window/app.h"

int main() {
  form26as::launch_gui();
  return 0;
}
