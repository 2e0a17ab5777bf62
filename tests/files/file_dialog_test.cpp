// SPDX-License-Identifier: MIT
// The file dialog object: the filter list exactly as given, "*.TXT" in any letter case,
// "*.*" for every file, the settings of each use applied, and a cancel reported.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/files.h"
#include "platform/files.h"
#include "platform/qt/application.h"
#include "platform/qt/file_dialog.h"
#include "platform/qt/qt_text.h"
#include "support/expected_texts.h"
#include "support/inotify_watches.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using platform::qt::FromPath;
using platform::qt::FromUtf8;

bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// What a shown dialog looked like, seen from inside its own event loop.
struct Seen {
  QString title, fileName, filter;
  QStringList filters;
  QFileDialog::FileMode fileMode{};
  QFileDialog::AcceptMode acceptMode{};
  QStringList listed;  // the names the dialog lists in its folder
};

class FileDialogTest : public testing::Test {
 protected:
  // Shows the dialog; while it is open, looks at it, runs `act`, then closes it
  // (accepts when `accept`; a rejected dialog must throw Cancelled).
  void ShowAndClose(platform::DialogForm form, bool accept, const std::function<void(QFileDialog&)>& act = {}) {
    QTimer::singleShot(0, [&] {
      QFileDialog& qd = dialog.dialog();
      WaitFor([&] { return qd.isVisible(); });
      Look(qd);
      if (act) act(qd);
      if (accept)
        static_cast<QDialog&>(qd).accept();
      else
        qd.reject();
    });
    if (accept) {
      dialog.Show(form);
    } else {
      EXPECT_THROW(dialog.Show(form), platform::Cancelled);
    }
  }

  void Look(QFileDialog& qd) {
    seen.title = qd.windowTitle();
    seen.filters = qd.nameFilters();
    seen.filter = qd.selectedNameFilter();
    seen.fileMode = qd.fileMode();
    seen.acceptMode = qd.acceptMode();
    if (auto* edit = qd.findChild<QLineEdit*>("fileNameEdit")) seen.fileName = edit->text();
    seen.listed = Listed(qd);
  }

  // The names listed for the dialog's folder, once the model has read it.
  QStringList Listed(QFileDialog& qd) {
    auto* model = qd.findChild<QFileSystemModel*>();
    if (!model) return {"no model"};
    const QModelIndex root = model->index(qd.directory().absolutePath());
    WaitFor([&] { return model->rowCount(root) > 0; }, 3000);
    // Filtering and sorting run on a timer of the model's own: let them settle.
    WaitFor([] { return false; }, 300);
    QStringList names;
    for (int i = 0; i < model->rowCount(root); ++i) names << model->fileName(model->index(i, 0, root));
    names.sort();
    return names;
  }

  QString Dir() const { return FromPath(dir.path()); }

  void SetUp() override {
    for (const char* name : {"a.txt", "B.TXT", "c.Txt", "noext", "d.dat", "e.txt.bak"})
      test_support::WriteBytes(dir / name, "x");
  }

  test_support::TempDir dir;
  platform::qt::FileDialog dialog{nullptr};
  Seen seen;
};

// The filter list as the dialog is to show it.
QStringList FilterDescriptions() {
  QStringList descriptions;
  for (const auto& d : test_support::expected::kFilterDescriptions) descriptions << FromUtf8(d);
  return descriptions;
}

TEST_F(FileDialogTest, FilterListIsExactAndTheFirstIsSelected) {
  dialog.SetFileName(dir / "a.txt");
  ShowAndClose(platform::DialogForm::Open, false);
  EXPECT_EQ(seen.filters, FilterDescriptions());
  EXPECT_EQ(seen.filter, FilterDescriptions().at(0));
}

TEST_F(FileDialogTest, TxtPatternMatchesAnyLetterCaseAndAllFilesMatchesNamesWithoutADot) {
  dialog.SetFileName(dir / "a.txt");
  QStringList allFiles;
  ShowAndClose(platform::DialogForm::Open, false, [&](QFileDialog& qd) {
    // As a user picks the second entry of the file-type list.
    auto* combo = qd.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    emit combo->textActivated(combo->itemText(1));
    WaitFor([&] { return Listed(qd).contains("noext"); }, 3000);
    allFiles = Listed(qd);
  });
  EXPECT_EQ(seen.listed, (QStringList{"B.TXT", "a.txt", "c.Txt"}));
  EXPECT_EQ(allFiles, (QStringList{"B.TXT", "a.txt", "c.Txt", "d.dat", "e.txt.bak", "noext"}));

  // The next use starts again with the first entry.
  ShowAndClose(platform::DialogForm::Open, false);
  EXPECT_EQ(seen.filter, FilterDescriptions().at(0));
  EXPECT_EQ(seen.listed, (QStringList{"B.TXT", "a.txt", "c.Txt"}));
}

// Picking a file type in the Save As form filters the list and leaves the typed name
// alone: "memo.txt" must not become "memo.*", nor "memo.dat" "memo.TXT".
// The size, type and date of every listed file show whole, none cut short and none
// behind the list's horizontal scroll bar.
TEST_F(FileDialogTest, SizesTypesAndDatesShowWhole) {
  dialog.SetFileName(dir / "a.txt");
  ShowAndClose(platform::DialogForm::Open, false, [&](QFileDialog& qd) {
    auto* tree = qd.findChild<QTreeView*>("treeView");
    auto* model = qd.findChild<QFileSystemModel*>();
    ASSERT_TRUE(tree && model);
    const QModelIndex root = model->index(qd.directory().absolutePath());
    WaitFor([] { return false; }, 300);
    const QFontMetrics metrics(tree->font());
    QHeaderView* header = tree->header();
    ASSERT_GT(model->rowCount(root), 0);
    for (int row = 0; row < model->rowCount(root); ++row) {
      for (int column = 1; column < header->count(); ++column) {
        const QString shown = model->index(row, column, root).data().toString();
        EXPECT_LE(metrics.horizontalAdvance(shown), header->sectionSize(column))
            << "column " << column << ": " << shown.toStdString();
      }
    }
    EXPECT_LE(header->length(), tree->viewport()->width());
  });
}

TEST_F(FileDialogTest, PickingAFileTypeKeepsTheTypedName) {
  dialog.SetFlags(platform::kHideReadOnly | platform::kOverwritePrompt | platform::kPathMustExist);
  dialog.SetFileName(dir / "memo.txt");
  QStringList names;
  QStringList allFiles;
  ShowAndClose(platform::DialogForm::SaveAs, true, [&](QFileDialog& qd) {
    auto* combo = qd.findChild<QComboBox*>("fileTypeCombo");
    auto* edit = qd.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(edit, nullptr);
    const auto pick = [&](int index) {
      combo->setCurrentIndex(index);
      emit combo->activated(index);
      emit combo->textActivated(combo->itemText(index));
      QCoreApplication::processEvents();
    };
    pick(1);
    names << edit->text();
    WaitFor([&] { return Listed(qd).contains("noext"); }, 3000);
    allFiles = Listed(qd);
    edit->setText("memo.dat");
    pick(0);
    names << edit->text();
  });
  EXPECT_EQ(names, (QStringList{"memo.txt", "memo.dat"}));
  EXPECT_TRUE(allFiles.contains("noext")) << allFiles.join(' ').toStdString();
  EXPECT_EQ(dialog.FileName(), dir / "memo.dat");
}

TEST_F(FileDialogTest, OpenUseAppliesTitleFlagsAndTheNameItHolds) {
  dialog.SetTitle(test_support::expected::kOpenTitle);
  dialog.SetFlags(platform::kHideReadOnly | platform::kFileMustExist);
  dialog.SetFileName(dir / "B.TXT");
  ShowAndClose(platform::DialogForm::Open, true);
  EXPECT_EQ(seen.title, FromUtf8(test_support::expected::kOpenTitle));
  EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_EQ(seen.fileMode, QFileDialog::ExistingFile);
  EXPECT_EQ(seen.fileName, "B.TXT");
  EXPECT_EQ(dialog.FileName(), dir / "B.TXT");
}

TEST_F(FileDialogTest, SaveAsUseAppliesTitleFlagsAndGivesTheTypedName) {
  dialog.SetTitle(test_support::expected::kSaveAsTitle);
  dialog.SetFlags(platform::kHideReadOnly | platform::kOverwritePrompt | platform::kPathMustExist);
  dialog.SetFileName(dir / "a.txt");
  ShowAndClose(platform::DialogForm::SaveAs, true, [&](QFileDialog& qd) {
    qd.findChild<QLineEdit*>("fileNameEdit")->setText("NEW NAME");
  });
  EXPECT_EQ(seen.title, FromUtf8(test_support::expected::kSaveAsTitle));
  EXPECT_EQ(seen.acceptMode, QFileDialog::AcceptSave);
  EXPECT_EQ(seen.fileName, "a.txt");
  // No default extension: the name is used as typed.
  EXPECT_EQ(dialog.FileName(), dir / "NEW NAME");
}

// A name that is not UTF-8 shows with replacement characters in the dialog; taken
// from it, it still names the file it shows, folder parts included.
TEST_F(FileDialogTest, NameThatIsNotUtf8NamesTheFileItShows) {
  const std::string odd = dir / "\xA1\xD2\xFF.txt";
  test_support::WriteBytes(odd, "x");
  ASSERT_EQ(::mkdir((dir / "\xFE").c_str(), 0755), 0);
  test_support::WriteBytes(dir / "\xFE/b.txt", "x");
  struct Row {
    platform::DialogForm form;
    std::string offered;  // the name the dialog holds
    std::string typed;    // empty: the offered name is taken as it is
    std::string chosen;
  };
  for (const Row& row : {
           Row{platform::DialogForm::SaveAs, odd, "", odd},
           Row{platform::DialogForm::SaveAs, dir / "\xFD new.txt", "", dir / "\xFD new.txt"},
           Row{platform::DialogForm::Open, "", dir / "\xA1\xD2\xFF.txt", odd},
           Row{platform::DialogForm::Open, "", dir / "\xFE/b.txt", dir / "\xFE/b.txt"},
           Row{platform::DialogForm::SaveAs, "", dir / "\xFE/new.txt", dir / "\xFE/new.txt"},
       }) {
    SCOPED_TRACE(test_support::Hex(row.chosen));
    dialog.SetFileName(row.offered);
    ShowAndClose(row.form, true, [&](QFileDialog& qd) {
      if (!row.typed.empty()) qd.findChild<QLineEdit*>("fileNameEdit")->setText(FromPath(row.typed));
    });
    EXPECT_EQ(dialog.FileName(), row.chosen) << test_support::Hex(dialog.FileName());
  }
}

using test_support::InotifyWatches;

// Once a use has returned, chosen or cancelled, the dialog watches nothing: a busy
// folder it showed costs the idle editor nothing.
TEST_F(FileDialogTest, NothingIsWatchedOnceAUseHasReturned) {
  const std::string deep = dir / "one/two/three";
  ASSERT_EQ(::system(("mkdir -p '" + deep + "'").c_str()), 0);
  test_support::WriteBytes(deep + "/x.txt", "x");
  const int before = InotifyWatches();
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept ? "chosen" : "cancelled");
    dialog.SetFileName(deep + "/x.txt");
    int during = -1;
    ShowAndClose(platform::DialogForm::Open, accept, [&](QFileDialog&) {
      // The model watches the folder once it has listed it.
      WaitFor([&] { return InotifyWatches() > before; }, 3000);
      during = InotifyWatches();
    });
    EXPECT_GT(during, before) << "the shown dialog watches its folder, so the count sees watches";
    EXPECT_EQ(InotifyWatches(), before);
    QCoreApplication::processEvents();
    EXPECT_EQ(InotifyWatches(), before);
  }
  // The next use starts in the folder the last one showed, with no name given.
  dialog.SetFileName("");
  ShowAndClose(platform::DialogForm::SaveAs, false);
  EXPECT_EQ(seen.listed, QStringList({"x.txt"}));
}

// A use starts in the folder that the last one showed, after a cancelled use too, and
// not in the folder of an earlier chosen file.
TEST_F(FileDialogTest, TheNextUseStartsInTheFolderTheLastOneShowed) {
  for (const std::string sub : {"first", "second"}) {
    ASSERT_EQ(::mkdir((dir / sub).c_str(), 0755), 0);
    test_support::WriteBytes(dir / (sub + "/" + sub + ".txt"), "x");
  }
  dialog.SetFileName(dir / "first/first.txt");
  ShowAndClose(platform::DialogForm::Open, true);
  dialog.SetFileName(dir / "second/second.txt");
  ShowAndClose(platform::DialogForm::Open, false);
  dialog.SetFileName("");
  ShowAndClose(platform::DialogForm::SaveAs, false);
  EXPECT_EQ(seen.listed, QStringList({"second.txt"}));
}

TEST_F(FileDialogTest, CancelThrowsCancelledAndKeepsTheName) {
  dialog.SetFileName(dir / "c.Txt");
  ShowAndClose(platform::DialogForm::Open, false);
  EXPECT_EQ(dialog.FileName(), dir / "c.Txt");
  dialog.SetFileName("");
  ShowAndClose(platform::DialogForm::SaveAs, false);
  EXPECT_EQ(seen.fileName, "");
}

// ---------------------------------------------------------------------------------
// Save As choices, checked inside the dialog on the name that will be written.

class SaveAsChoice : public FileDialogTest {
 protected:
  static void SetUpTestSuite() {
    // The question and the warning are Qt's own, read in Japanese as in the program.
    static const bool loaded = platform::qt::LoadJapaneseTranslation(*qApp);
    (void)loaded;
  }
  void SetUp() override {
    FileDialogTest::SetUp();
    test_support::WriteBytes(dir / "keep.txt", "KEEP");
    dialog.SetTitle(test_support::expected::kSaveAsTitle);
    dialog.SetFlags(platform::kHideReadOnly | platform::kOverwritePrompt | platform::kPathMustExist);
    dialog.SetFileName(dir / "a.txt");
  }
  // Types `name` and accepts, as Enter does. A message box that comes up is answered
  // with `answer`; its text is kept. Gives whether the dialog is still open afterwards.
  bool TypeAndAccept(QFileDialog& qd, const QString& name, QMessageBox::StandardButton answer) {
    // Typed into the name field, which has the focus: the dialog then drops the
    // selection of the name it was opened with.
    auto* edit = qd.findChild<QLineEdit*>("fileNameEdit");
    QApplication::setActiveWindow(&qd);
    edit->setFocus();
    WaitFor([&] { return edit->hasFocus(); }, 2000);
    edit->setText(name);
    boxText.clear();
    boxButtons = {};
    QTimer::singleShot(0, [&] {
      WaitFor([&] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) || !qd.isVisible(); }, 2000);
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        boxText = box->text();
        boxButtons = box->standardButtons();
        if (QAbstractButton* button = box->button(answer)) button->click();
        else box->close();
      }
    });
    static_cast<QDialog&>(qd).accept();
    QCoreApplication::processEvents();
    return qd.isVisible();
  }
  // Runs `act` inside the shown dialog, then closes it if it is still open.
  void InDialog(const std::function<void(QFileDialog&)>& act) {
    QTimer::singleShot(0, [&] {
      QFileDialog& qd = dialog.dialog();
      WaitFor([&] { return qd.isVisible(); });
      Listed(qd);
      act(qd);
      if (qd.isVisible()) qd.reject();
    });
    try {
      dialog.Show(platform::DialogForm::SaveAs);
      accepted = true;
    } catch (const platform::Cancelled&) {
      accepted = false;
    }
  }

  QString boxText;
  QMessageBox::StandardButtons boxButtons;
  bool accepted = false;
};

// "keep.txt " names keep.txt once its blank is dropped: the overwrite question is asked
// for keep.txt, No keeps the dialog open and Yes takes the name.
TEST_F(SaveAsChoice, TrailingBlankAsksAboutTheFileThatWillBeOverwritten) {
  bool openAfterNo = false, openAfterYes = true;
  QString question;
  InDialog([&](QFileDialog& qd) {
    openAfterNo = TypeAndAccept(qd, "keep.txt ", QMessageBox::No);
    question = boxText;
    EXPECT_EQ(boxButtons, QMessageBox::Yes | QMessageBox::No);
    openAfterYes = TypeAndAccept(qd, "keep.txt ", QMessageBox::Yes);
  });
  EXPECT_EQ(question, FromUtf8("keep.txt は既に存在します。\n置き換えますか?"));
  EXPECT_TRUE(openAfterNo);
  EXPECT_FALSE(openAfterYes);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(platform::NormalisePath(dialog.FileName()), dir / "keep.txt");
  EXPECT_EQ(test_support::ReadBytes(dir / "keep.txt"), "KEEP");
}

// A name that names no file is taken without a question, blanks or not.
TEST_F(SaveAsChoice, NewNameIsTakenWithoutAQuestion) {
  bool open = true;
  InDialog([&](QFileDialog& qd) { open = TypeAndAccept(qd, "fresh.txt ", QMessageBox::Yes); });
  EXPECT_EQ(boxText, "");
  EXPECT_FALSE(open);
  EXPECT_TRUE(accepted);
  EXPECT_EQ(platform::NormalisePath(dialog.FileName()), dir / "fresh.txt");
}

// A name in a folder that does not exist is refused inside the dialog, with Qt's
// message; the dialog stays open for another name.
TEST_F(SaveAsChoice, NameInAMissingFolderIsRefusedInsideTheDialog) {
  bool open = false;
  InDialog([&](QFileDialog& qd) { open = TypeAndAccept(qd, "missing/x.txt", QMessageBox::Ok); });
  EXPECT_EQ(boxText, FromPath(dir / "missing") +
                         FromUtf8("\nディレクトリが見つかりません。\n正しいディレクトリ名が入力されているかを確認してください。"));
  EXPECT_TRUE(open);
  EXPECT_FALSE(accepted);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
