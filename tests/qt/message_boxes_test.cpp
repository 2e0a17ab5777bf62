// SPDX-License-Identifier: MIT
// The three kinds of message box: icon, buttons and title, and what closing them answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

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
void ClickNo(QMessageBox* box) { box->button(QMessageBox::No)->click(); }
// Return chooses the default button; a box that took no button is closed as Escape would.
void PressReturn(QMessageBox* box) {
  QTest::keyClick(box, Qt::Key_Return);
  if (box->isVisible()) box->reject();
}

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
      {"Return: Yes is the default", PressReturn, platform::Answer::Yes},
  };
  for (const auto& row : rows) {
    platform::Answer answer = row.answer == platform::Answer::Yes ? platform::Answer::No : platform::Answer::Yes;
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

// The Thai (Kedmanee) layout's letters on the US keys N, Y, C and Q, as a keymap gives
// them; the reader stands in for the X server's keymap with no Latin layout.
platform::qt::KeyMeaning ThaiLayoutKey(const QKeyEvent& e) {
  const struct {
    const char* thai;
    int latin;
  } keys[] = {{"ื", Qt::Key_N}, {"ั", Qt::Key_Y}, {"แ", Qt::Key_C}, {"ๆ", Qt::Key_Q}};
  for (const auto& k : keys)
    if (e.text() == QString::fromUtf8(k.thai)) return {false, k.latin};
  return {false, 0};
}

// A question's buttons are chosen by their letters by the key's place, in a Thai layout
// as in a Latin one, with and without Alt; a key that names no button answers nothing.
TEST(MessageBoxes, QuestionButtonsByTheirLettersInEveryLayout) {
  QWidget window;
  const struct {
    const char* text;  // what the key types
    int key;           // Qt's key for it
    Qt::KeyboardModifiers mods;
    bool thaiLayout;
    std::optional<platform::Answer> answer;  // none: the box is still open
  } rows[] = {
      {"ื", 0x0E37, Qt::NoModifier, true, platform::Answer::No},
      {"ื", 0x0E37, Qt::AltModifier, true, platform::Answer::No},
      {"ั", 0x0E31, Qt::NoModifier, true, platform::Answer::Yes},
      {"ั", 0x0E31, Qt::AltModifier, true, platform::Answer::Yes},
      {"แ", 0x0E41, Qt::NoModifier, true, platform::Answer::Cancel},
      {"แ", 0x0E41, Qt::AltModifier, true, platform::Answer::Cancel},
      {"ๆ", 0x0E46, Qt::AltModifier, true, std::nullopt},
      {"ื", 0x0E37, Qt::ControlModifier, true, std::nullopt},
      {"n", Qt::Key_N, Qt::NoModifier, false, platform::Answer::No},
      {"y", Qt::Key_Y, Qt::AltModifier, false, platform::Answer::Yes},
      {"c", Qt::Key_C, Qt::NoModifier, false, platform::Answer::Cancel},
      {"c", Qt::Key_C, Qt::AltModifier, false, platform::Answer::Cancel},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text) + (row.mods & Qt::AltModifier ? " with Alt" : "") +
                 (row.mods & Qt::ControlModifier ? " with Ctrl" : ""));
    platform::qt::MessageBoxes boxes(&window);
    if (row.thaiLayout) boxes.readKey = ThaiLayoutKey;
    bool open = false;
    platform::Answer answer{};
    WhileShown([&] { answer = boxes.Question("q"); },
               [&](QMessageBox* box) {
                 QWidget* target = box->focusWidget() ? box->focusWidget() : box;
                 QKeyEvent press(QEvent::KeyPress, row.key, row.mods, QString::fromUtf8(row.text));
                 QApplication::sendEvent(target, &press);
                 QKeyEvent release(QEvent::KeyRelease, row.key, row.mods, QString::fromUtf8(row.text));
                 QApplication::sendEvent(target, &release);
                 open = box->isVisible();
                 if (open) box->reject();
               });
    if (row.answer) {
      EXPECT_FALSE(open);
      EXPECT_EQ(answer, *row.answer);
    } else {
      EXPECT_TRUE(open);
    }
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
