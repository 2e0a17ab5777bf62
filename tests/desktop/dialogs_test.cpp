// Qt's Japanese translation makes the standard buttons of the program's message boxes
// and its file dialogs read in Japanese, whatever the locale.
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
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
  EXPECT_EQ(texts.join(" | ").toStdString(), "はい(&Y) | いいえ(&N) | キャンセル");
  EXPECT_EQ(answer, platform::Answer::Cancel);
}

// The program's file dialogs are Qt's own, so their buttons and labels come from the
// same translation.
TEST(JapaneseDialogs, FileDialogReadsInJapanese) {
  ASSERT_TRUE(platform::qt::LoadJapaneseTranslation(*qApp));
  const struct {
    QFileDialog::AcceptMode mode;
    const char* texts;  // its buttons and labels, sorted, joined by " | "
  } rows[] = {
      {QFileDialog::AcceptOpen, "アドレス: | キャンセル | ファイルの種類: | ファイル名(&N): | 開く(&O)"},
      {QFileDialog::AcceptSave, "アドレス: | キャンセル | ファイルの種類: | ファイル名(&N): | 保存(&S)"},
  };
  for (const auto& row : rows) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(row.mode);
    QStringList texts;
    for (QAbstractButton* b : dialog.findChild<QDialogButtonBox*>()->buttons()) texts << b->text();
    for (QLabel* l : dialog.findChildren<QLabel*>()) texts << l->text();
    texts.removeAll(QString());
    texts.sort();
    EXPECT_EQ(texts.join(" | ").toStdString(), row.texts);
  }
  // The sizes and dates it lists read in Japanese too, whatever the user's locale.
  EXPECT_EQ(QLocale().language(), QLocale::Japanese);
  EXPECT_EQ(QLocale().toString(QDate(2026, 12, 20), QLocale::ShortFormat).toStdString(), "2026/12/20");
}

}  // namespace
