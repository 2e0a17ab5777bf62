// SPDX-License-Identifier: MIT
// The three kinds of message box: icon, buttons and title, and what closing them answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/qt/message_boxes.h"

namespace {

// Opening a box blocks its caller until the box closes, so each test hands the opening call to a
// helper that first queues a callback to run inside the box's own event loop. That callback copies
// the box's properties and then closes it by key, window close or button. The tests check the copy
// afterwards, and for a question also the answer returned.
struct Shown {
  bool seen = false;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  std::string title, text;
  Qt::TextFormat format = Qt::AutoText;
};

// Runs `show`, reads the box once it is up, then closes it with `close`.
Shown WhileShown(const std::function<void()>& show, const std::function<void(QMessageBox*)>& close) {
  Shown shown;
  // Queued before `show` blocks; the locals captured by reference stay alive because the box's
  // loop runs within this call.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // `seen` stays false here, so the callers' ASSERT_TRUE stops them before they compare default
    // values.
    if (!box) return;
    shown = {true, box->icon(), box->standardButtons(), box->windowTitle().toStdString(),
             box->text().toStdString(), box->textFormat()};
    close(box);
  });
  show();
  return shown;
}

void PressEscape(QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }
void CloseWindow(QMessageBox* box) { box->close(); }
// Only for boxes with a No button: `button` returns null otherwise.
void ClickNo(QMessageBox* box) { box->button(QMessageBox::No)->click(); }

TEST(MessageBoxes, QuestionIsAnExclamationWithYesNoCancel) {
  QWidget window;
  platform::qt::MessageBoxes boxes(&window);
  const struct {
    const char* how;
    void (*close)(QMessageBox*);
    platform::Answer answer;
  } rows[] = {
      {"Escape", PressEscape, platform::Answer::Cancel},
      {"closing the box", CloseWindow, platform::Answer::Cancel},
      {"No", ClickNo, platform::Answer::No},
  };
  for (const auto& row : rows) {
    // Starts as Yes, which no row expects, so an answer left unassigned fails.
    platform::Answer answer = platform::Answer::Yes;
    const Shown shown = WhileShown([&] { answer = boxes.Question("<b>a</b>\nb?"); }, row.close);
    ASSERT_TRUE(shown.seen) << row.how;
    EXPECT_EQ(shown.icon, QMessageBox::Warning);
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(shown.title, "TisPad");
    EXPECT_EQ(shown.text, "<b>a</b>\nb?");
    EXPECT_EQ(shown.format, Qt::PlainText);  // a file name is never read as markup
    EXPECT_EQ(answer, row.answer) << row.how;
  }
}

TEST(MessageBoxes, WarningAndNotice) {
  QWidget window;
  platform::qt::MessageBoxes boxes(&window);
  // Escape works without a Cancel button because Qt treats a sole button as the escape button.
  Shown shown = WhileShown([&] { boxes.Warning("w"); }, PressEscape);
  ASSERT_TRUE(shown.seen);
  EXPECT_EQ(shown.icon, QMessageBox::Warning);
  EXPECT_EQ(shown.buttons, QMessageBox::Ok);
  EXPECT_EQ(shown.title, "TisPad");

  shown = WhileShown([&] { boxes.Notice("About", "n"); }, CloseWindow);
  ASSERT_TRUE(shown.seen);
  EXPECT_EQ(shown.icon, QMessageBox::NoIcon);
  EXPECT_EQ(shown.buttons, QMessageBox::Ok);
  EXPECT_EQ(shown.title, "About");
  EXPECT_EQ(shown.text, "n");
}

}  // namespace
