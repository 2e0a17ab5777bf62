// SPDX-License-Identifier: MIT
// The desktop session's end, as Qt's session management delivers it: a commit-data
// request that asks the close query, then, once every program has agreed, a Quit to the
// application. A program of its own, since that Quit ends every event loop after it.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/main_window.h"

namespace {

// "No" (close without saving) at the session's end holds for that shutdown's closes
// only: when another program cancels the shutdown nothing says so, and the next close
// of the window asks again.
// Counts the close queries and answers them as told; nothing else happens.
struct CloseQueries : platform::WindowEvents {
  void OnCommand(platform::Command) override {}
  bool OnCloseQuery() override {
    ++asked;
    return keep;
  }
  void OnTextChanged() override {}
  void OnFileDropped(const std::string&) override {}
  int asked = 0;
  bool keep = false;  // the answer: true keeps the window
};

TEST(SessionEnd, NoHoldsOnlyForTheShutdownItWasGivenFor) {
  platform::qt::MainWindow window;
  CloseQueries queries;
  window.SetEvents(&queries);
  int& asked = queries.asked;
  bool& keep = queries.keep;
  window.show();
  bool shutdownCancelled = false;
  window.CommitSession(true, [&] { shutdownCancelled = true; });
  ASSERT_EQ(asked, 1);
  ASSERT_FALSE(shutdownCancelled);

  keep = true;  // the user, asked again, keeps the window
  EXPECT_FALSE(window.close());
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(window.isVisible());

  // The next session end, answered No, goes on: its Quit closes the window unasked.
  keep = false;
  window.CommitSession(true, [&] { shutdownCancelled = true; });
  EXPECT_EQ(asked, 3);
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
  EXPECT_EQ(asked, 3);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(shutdownCancelled);
}

}  // namespace
