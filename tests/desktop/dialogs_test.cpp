// Qt's Japanese translation makes the standard buttons of the program's message boxes
// read in Japanese, whatever the locale.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "platform/qt/application.h"
#include "platform/qt/message_boxes.h"

namespace {

TEST(JapaneseDialogs, QuestionButtonsReadInJapanese) {
  ASSERT_TRUE(platform::qt::LoadJapaneseTranslation(*qApp)) << "qtbase_ja.qm is not installed";
  QWidget window;
  platform::qt::MessageBoxes boxes(&window);

  // The question box is modal: read its buttons once it is up, then close it.
  QStringList texts;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    seen = true;
    for (auto button : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
      texts << (box->button(button) ? box->button(button)->text() : QString("(none)"));
    box->reject();  // closing the box
  });
  const platform::Answer answer = boxes.Question("q");
  ASSERT_TRUE(seen);
  EXPECT_EQ(texts, QStringList({"はい(&Y)", "いいえ(&N)", "キャンセル"}));
  EXPECT_EQ(answer, platform::Answer::Cancel);
}

}  // namespace
