// One QApplication for all window tests, made as the program makes it; offscreen unless a
// platform is given.
#include <gtest/gtest.h>

#include "window/launch.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const auto app = form26as::make_application(argc, argv);  // as the program makes it
  return RUN_ALL_TESTS();
}
