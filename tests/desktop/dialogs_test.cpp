// SPDX-License-Identifier: MIT
// Qt's Japanese translation makes the standard buttons of the program's message boxes
// and its file dialogs read in Japanese, whatever the locale.
#include <gtest/gtest.h>

#include <QDate>
#include <map>
#include <QLocale>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <QDir>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <utime.h>

#include <ctime>
#include <fstream>

#include "platform/qt/application.h"
#include "platform/qt/file_dialog.h"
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
  EXPECT_EQ(texts.join(" | ").toStdString(), "はい(&Y) | いいえ(&N) | キャンセル(&C)");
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

// What the file dialog's list shows of a file and a folder: sizes with Japanese units,
// dates year first, a folder's type in Japanese, whatever the user's locale.
TEST(JapaneseDialogs, FileListSizesDatesAndTypesReadInJapanese) {
  ASSERT_TRUE(platform::qt::LoadJapaneseTranslation(*qApp));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string file = dir.filePath("a.txt").toStdString();
  std::ofstream(file) << std::string(96, 'x');
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  std::tm when{};
  when.tm_year = 2026 - 1900, when.tm_mon = 11, when.tm_mday = 20, when.tm_hour = 11, when.tm_min = 37;
  when.tm_isdst = -1;
  const utimbuf times{std::mktime(&when), std::mktime(&when)};
  ASSERT_EQ(::utime(file.c_str(), &times), 0);

  QWidget window;
  platform::qt::FileDialog dialog(&window);
  dialog.SetTitle("t");
  dialog.SetFlags(0);
  dialog.SetFileName(file);
  dialog.SetFlags(platform::kFileMustExist);
  std::map<QString, QStringList> rows;  // name -> size, type, date as the list shows them
  QTimer::singleShot(0, [&] {
    auto* qd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!qd) return;
    auto* tree = qd->findChild<QTreeView*>("treeView");
    for (int i = 0; i < 200 && tree && tree->model()->rowCount(tree->rootIndex()) < 2; ++i) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
    if (tree) {
      const QAbstractItemModel* shown = tree->model();
      for (int row = 0; row < shown->rowCount(tree->rootIndex()); ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column) cells << shown->index(row, column, tree->rootIndex()).data().toString();
        rows[cells.takeFirst()] = cells;
      }
    }
    qd->reject();
  });
  try {
    dialog.Show(platform::DialogForm::Open);
  } catch (const platform::Cancelled&) {
  }
  ASSERT_EQ(rows.count("a.txt"), 1u);
  ASSERT_EQ(rows.count("sub"), 1u);
  EXPECT_EQ(rows["a.txt"][0].toStdString(), "96 バイト");
  EXPECT_EQ(rows["a.txt"][2].toStdString(), "2026/12/20 11:37");
  EXPECT_EQ(rows["sub"][1].toStdString(), "フォルダー");
  EXPECT_EQ(rows["sub"][0].toStdString(), "");
}

}  // namespace
