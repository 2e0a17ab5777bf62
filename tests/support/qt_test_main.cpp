// SPDX-License-Identifier: MIT
// Runs the tests of one QT test program inside one QApplication (offscreen unless QT_QPA_PLATFORM says).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/application.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  // As the program does: Qt's dialogs must not carry state from one test run to the next.
  platform::qt::KeepNoSettings();
  return RUN_ALL_TESTS();
}
