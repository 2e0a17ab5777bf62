// Runs the tests of one QT test program inside one QApplication (offscreen unless QT_QPA_PLATFORM says).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
