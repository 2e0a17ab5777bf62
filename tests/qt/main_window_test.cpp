// SPDX-License-Identifier: MIT
// The main window: menus exactly as the table gives them, the text area covering the
// client area, and every menu shortcut reaching its menu command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QFontInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPaintEngine>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QToolButton>
#include <QWindow>

#include "app/commands.h"
#include "app/startup.h"
#include "app/window.h"
#include "support/fake_desktop.h"
#include "platform/qt/application.h"
#include "platform/qt/appearance.h"
#include "platform/qt/main_window.h"
#include "platform/qt/message_boxes.h"

namespace {

namespace fake = test_support::fake;

// The window's handlers as the program has them, with each command and dropped file
// recorded before it is handled.
struct RecordingHandlers : tis::WindowHandlers {
  using tis::WindowHandlers::WindowHandlers;
  void OnCommand(tis::Command command) override {
    commands.push_back(command);
    tis::WindowHandlers::OnCommand(command);
  }
  void OnFileDropped(const std::string& path) override {
    dropped.push_back(path);
    tis::WindowHandlers::OnFileDropped(path);
  }
  std::vector<tis::Command> commands;
  std::vector<std::string> dropped;
};

// The real window and text area, wired as the program wires them, with scripted message
// boxes, dialog and clipboard.
struct Program {
  Program() { tis::OnStartUp(editor, ""); }
  void Show() {
    window.ShowAtStartPosition();
    QApplication::setActiveWindow(&window);
    window.textArea().setFocus();
    QApplication::processEvents();
  }
  fake::Log log;
  platform::qt::MainWindow window;
  fake::Messages messages{log};
  fake::FileDialog dialog{log};
  fake::Clipboard clipboard;
  fake::Diagnostics diagnostics;
  platform::Desktop desktop{window, window.textArea(), messages, dialog, clipboard, diagnostics};
  tis::Editor editor{desktop};
  RecordingHandlers handlers{window, editor};
  std::vector<tis::Command>& commands = handlers.commands;
};

TEST(MainWindow, MenusReadExactlyAsTheTable) {
  Program p;
  const QList<QAction*> bar = p.window.menuBar()->actions();
  ASSERT_EQ(bar.size(), 3);
  std::size_t row = 0;
  for (QAction* top : bar) {
    const auto& entry = tis::kMenuTable[row++];
    EXPECT_EQ(top->text().toStdString(), entry.caption);
    EXPECT_EQ(top->menu()->objectName().toStdString(), entry.name);
    for (QAction* item : top->menu()->actions()) {
      const auto& e = tis::kMenuTable[row++];
      EXPECT_EQ(item->objectName().toStdString(), e.name);
      EXPECT_EQ(item->isSeparator(), std::string(e.caption) == "-") << e.name;
      if (item->isSeparator()) continue;
      EXPECT_EQ(item->text().toStdString(), e.caption);
      EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText).toStdString(), e.shortcut);
      EXPECT_TRUE(item->isEnabled() && item->isVisible() && !item->isCheckable()) << e.name;
    }
  }
  EXPECT_EQ(row, tis::kMenuTable.size());
}

// A paint device that keeps the text of every text item painted on it, in order.
class TextRecorder : public QPaintDevice {
 public:
  QPaintEngine* paintEngine() const override { return &engine_; }
  QString text() const { return engine_.text; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: case PdmHeight: return 2000;
      case PdmWidthMM: case PdmHeightMM: return 500;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmNumColors: return 0x7fffffff;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return QPaintDevice::metric(m);
    }
  }

 private:
  struct Engine : QPaintEngine {
    Engine() : QPaintEngine(AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }
    Type type() const override { return User; }
    QString text;
  };
  mutable Engine engine_;
};

// Every caption is drawn whole, none cut short with an ellipsis, also those whose two
// access marks make them look wider to the style than the menu measured them; and so at
// every showing, not only the first.
TEST(MainWindow, MenusShowEveryCaptionWhole) {
  Program p;
  p.Show();
  for (int showing = 0; showing < 2; ++showing) {
    for (QAction* top : p.window.menuBar()->actions()) {
      QMenu* menu = top->menu();
      menu->popup(p.window.mapToGlobal(QPoint(0, 0)));
      QCoreApplication::processEvents();
      TextRecorder drawn;
      menu->render(&drawn);
      menu->hide();
      for (QAction* item : menu->actions()) {
        if (item->isSeparator()) continue;
        QString shown = item->text();
        shown.remove('&');
        EXPECT_TRUE(drawn.text().contains(shown))
            << shown.toStdString() << " not drawn whole in: " << drawn.text().toStdString();
      }
    }
  }
}

// The program's style makes the menu bar's overflow button's icon only when it is drawn:
// shown in a window too narrow for the menus, the button has it.
TEST(MainWindow, TheMenuBarOverflowButtonHasItsIcon) {
  platform::qt::SetStyle();
  Program p;
  p.Show();
  p.window.resize(40, p.window.height());
  QCoreApplication::processEvents();
  const auto* button = p.window.menuBar()->findChild<QToolButton*>("qt_menubar_ext_button");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  const QImage icon = button->icon().pixmap(QSize(16, 16)).toImage();
  ASSERT_FALSE(icon.isNull());
  bool drawn = false;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) drawn |= qAlpha(icon.pixel(x, y)) > 0;
  EXPECT_TRUE(drawn);
}

// The menus name the Japanese font that draws their captions, so that none of them needs
// a fallback font: the family asked for is the family the menus get.
TEST(MainWindow, MenusUseTheJapaneseFontItself) {
  platform::qt::SetStyle();
  platform::qt::NameMenuFont();
  Program p;
  p.Show();  // a widget takes the font of its class when it is polished
  const QFontInfo bar(p.window.menuBar()->font());
  // Its name, or its Japanese name in a Japanese locale.
  EXPECT_THAT(bar.family().toStdString(), testing::AnyOf("IPAGothic", "IPAゴシック"));
  EXPECT_TRUE(bar.exactMatch());
  for (QAction* top : p.window.menuBar()->actions()) {
    top->menu()->ensurePolished();
    EXPECT_EQ(QFontInfo(top->menu()->font()).family(), bar.family());
  }
}

TEST(MainWindow, StartsAtItsPlaceWithTheUntitledCaption) {
  Program p;
  p.Show();
  EXPECT_EQ(p.window.windowTitle().toStdString(), "TisPad - (無題)");
  EXPECT_EQ(p.window.TwipsToPixels(1440), int(p.window.screen()->logicalDotsPerInch() + 0.5));
  EXPECT_EQ(p.window.frameGeometry().topLeft(), QPoint(p.window.TwipsToPixels(1125), p.window.TwipsToPixels(2130)));
  EXPECT_EQ(p.window.frameGeometry().size(), QSize(p.window.TwipsToPixels(7230), p.window.TwipsToPixels(3795)));
  EXPECT_FALSE(p.editor.state().Modified);
  EXPECT_TRUE(p.window.textArea().hasFocus());
  EXPECT_EQ(p.window.textArea().font().family().toStdString(), "Thai Keymapped Naro");
  EXPECT_DOUBLE_EQ(p.window.textArea().font().pointSizeF(), 15.75);
}

TEST(MainWindow, TextAreaCoversTheClientAreaAfterEveryResize) {
  Program p;
  p.Show();
  auto check = [&](const char* when) {
    QApplication::processEvents();
    const int menu = p.window.menuBar()->height();
    const QRect client(0, menu, p.window.width(), p.window.height() - menu);
    EXPECT_EQ(p.window.textArea().geometry(), client) << when;
    QScrollBar* bar = p.window.textArea().verticalScrollBar();
    EXPECT_TRUE(bar->isVisible()) << when;
    EXPECT_EQ(bar->mapTo(&p.window, QPoint(bar->width(), 0)).x(), p.window.width()) << when;
  };
  check("first shown");
  for (const QSize size : {QSize(300, 200), QSize(800, 600), QSize(120, 90)}) {
    p.window.resize(size);
    check("resized");
  }
  p.window.showMinimized();
  QApplication::processEvents();
  p.window.showNormal();
  check("restored");
}

TEST(MainWindow, ACaptionShowsBracketedStarsAsTheyAre) {
  Program p;
  p.Show();
  p.window.setWindowModified(true);
  p.window.SetCaption("TisPad - a[*]b[*][*].TXT");
  ASSERT_TRUE(p.window.windowHandle());
  EXPECT_EQ(p.window.windowHandle()->title().toStdString(), "TisPad - a[*]b[*][*].TXT");
}

TEST(MainWindow, TypingSetsModifiedAndCloseAsks) {
  Program p;
  p.Show();
  QTest::keyClicks(&p.window.textArea(), "d");
  EXPECT_TRUE(p.editor.state().Modified);
  p.messages.answers = {platform::Answer::Cancel};
  EXPECT_FALSE(p.window.close());
  EXPECT_TRUE(p.window.isVisible());
  EXPECT_EQ(p.window.textArea().Text(), "d");
  EXPECT_EQ(p.log.With("question").size(), 1u);
  // The desktop session ending asks too, and a cancel stops it.
  bool cancelled = false;
  p.messages.answers = {platform::Answer::Cancel};
  p.window.CommitSession(true, [&] { cancelled = true; });
  EXPECT_TRUE(cancelled);
  p.messages.answers = {platform::Answer::No};
  p.window.CommitSession(true, [&] { cancelled = false; });
  EXPECT_TRUE(cancelled);
  // No shutdown came of it (another program cancelled it): the next close asks again.
  p.messages.answers = {platform::Answer::No};
  EXPECT_TRUE(p.window.close());
  EXPECT_EQ(p.log.With("question").size(), 4u);
}

// Should a shutdown whose question was answered No not happen after all, the changes
// made after it are asked about again when the window closes.
TEST(MainWindow, ASessionApprovalDoesNotCoverLaterChanges) {
  Program p;
  p.Show();
  QTest::keyClicks(&p.window.textArea(), "d");
  p.messages.answers = {platform::Answer::No};
  p.window.CommitSession(true, [] {});
  QTest::keyClicks(&p.window.textArea(), "k");
  p.messages.answers = {platform::Answer::Cancel};
  EXPECT_FALSE(p.window.close());
  EXPECT_EQ(p.log.With("question").size(), 2u);
  EXPECT_EQ(p.window.textArea().Text(), "dk");
}

// Alt and the Latin letter opens a menu, the letter of an entry runs its command; a
// click on a separator runs nothing.
TEST(MainWindow, AccessKeysOpenMenusAndChooseEntries) {
  Program p;
  p.Show();
  p.window.textArea().SetText("dk");
  struct Row {
    Qt::Key menu, entry;
    const char* menuName;
    tis::Command command;
  };
  const Row rows[] = {
      {Qt::Key_E, Qt::Key_A, "mnEdit", tis::Command::EditSelectAll},
      {Qt::Key_E, Qt::Key_C, "mnEdit", tis::Command::EditCopy},
      {Qt::Key_F, Qt::Key_N, "mnFile", tis::Command::FileNew},
      {Qt::Key_H, Qt::Key_A, "mnHelp", tis::Command::HelpAbout},
  };
  for (const Row& row : rows) {
    p.commands.clear();
    QTest::keyClick(&p.window.textArea(), row.menu, Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << row.menuName;
    EXPECT_EQ(menu->objectName().toStdString(), row.menuName);
    EXPECT_TRUE(p.commands.empty()) << "opening " << row.menuName << " ran a command";
    QTest::keyClick(menu, row.entry);
    ASSERT_EQ(p.commands.size(), 1u) << row.menuName;
    EXPECT_EQ(p.commands[0], row.command);
  }

  QMenu* edit = p.window.findChild<QMenu*>("mnEdit");
  ASSERT_TRUE(edit);
  p.commands.clear();
  edit->popup(QPoint(0, 0));
  QApplication::processEvents();
  for (QAction* item : edit->actions()) {
    if (!item->isSeparator()) continue;
    if (!edit->isVisible()) edit->popup(QPoint(0, 0));
    const QPoint at = edit->actionGeometry(item).center();
    QTest::mouseMove(edit, at);
    QTest::mouseClick(edit, Qt::LeftButton, {}, at);
    EXPECT_NE(edit->activeAction(), item) << item->objectName().toStdString();
  }
  EXPECT_TRUE(p.commands.empty());
  edit->hide();
}

// The text area is the only control that takes the keyboard focus.
TEST(MainWindow, OnlyTheTextAreaTakesTheFocus) {
  Program p;
  p.Show();
  for (QWidget* w : p.window.findChildren<QWidget*>()) {
    if (w == &p.window.textArea() || qobject_cast<QMenu*>(w)) continue;
    EXPECT_EQ(w->focusPolicy() & Qt::TabFocus, 0) << w->metaObject()->className() << " "
                                                  << w->objectName().toStdString();
    EXPECT_EQ(w->focusPolicy() & Qt::ClickFocus, 0) << w->metaObject()->className() << " "
                                                    << w->objectName().toStdString();
  }
  QTest::keyClick(&p.window.textArea(), Qt::Key_Tab);
  EXPECT_TRUE(p.window.textArea().hasFocus());
  EXPECT_EQ(p.window.textArea().Text(), "\t");
}

// Shortcuts the text area would take itself still run the menu command.
TEST(MainWindow, MenuShortcutsReachTheirCommands) {
  Program p;
  p.Show();
  auto& area = p.window.textArea();
  area.SetText("dk");
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    tis::Command command;
  };
  const Row rows[] = {
      {Qt::Key_A, Qt::ControlModifier, tis::Command::EditSelectAll},
      {Qt::Key_C, Qt::ControlModifier, tis::Command::EditCopy},
      {Qt::Key_X, Qt::ControlModifier, tis::Command::EditCut},
      {Qt::Key_V, Qt::ControlModifier, tis::Command::EditPaste},
      {Qt::Key_Z, Qt::ControlModifier, tis::Command::EditUndo},
      {Qt::Key_F2, Qt::NoModifier, tis::Command::EditCopyTIS},
      {Qt::Key_F5, Qt::NoModifier, tis::Command::EditPasteTIS},
      {Qt::Key_N, Qt::ControlModifier, tis::Command::FileNew},
  };
  for (const Row& row : rows) {
    p.commands.clear();
    QTest::keyClick(&area, row.key, row.mods);
    ASSERT_EQ(p.commands.size(), 1u) << QKeySequence(row.key | row.mods).toString().toStdString();
    EXPECT_EQ(p.commands[0], row.command);
    if (row.command == tis::Command::EditSelectAll) {
      EXPECT_EQ(area.SelectedText(), "dk");
    }
    if (row.command == tis::Command::EditCopy) {
      const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
      ASSERT_TRUE(mime);
      EXPECT_EQ(mime->data(platform::qt::kCodesMimeType).toStdString(), "dk");
    }
  }
}


// The Thai (Kedmanee) layout's letters on the US keys Q, A, S, D, F and N, as a keymap
// gives them; the reader stands in for the X server's keymap with no Latin layout.
platform::qt::KeyMeaning ThaiLayoutKey(const QKeyEvent& e) {
  const struct {
    const char* thai;
    int latin;
  } keys[] = {{"ๆ", Qt::Key_Q}, {"ฟ", Qt::Key_A}, {"ห", Qt::Key_S}, {"ก", Qt::Key_D}, {"ด", Qt::Key_F}, {"ื", Qt::Key_N}};
  for (const auto& k : keys)
    if (e.text() == QString::fromUtf8(k.thai)) return {false, k.latin};
  return {false, 0};
}

void PressThai(QObject* target, const char* thai, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  const QString text = QString::fromUtf8(thai);
  QKeyEvent press(QEvent::KeyPress, text.at(0).toUpper().unicode(), mods, text);
  QApplication::sendEvent(target, &press);
}

// With a Thai layout alone, shortcuts and access keys work by the key's place, also the
// letters inside an open menu; Alt with a key that no menu takes does nothing.
TEST(MainWindow, ShortcutsAndAccessKeysWorkInAThaiLayout) {
  Program p;
  p.Show();
  auto& area = p.window.textArea();
  area.readKey = ThaiLayoutKey;
  area.SetText("dk");
  PressThai(&area, "ฟ", Qt::ControlModifier);
  ASSERT_EQ(p.commands, std::vector<tis::Command>{tis::Command::EditSelectAll});
  EXPECT_EQ(area.SelectedText(), "dk");
  p.commands.clear();
  PressThai(&area, "ๆ", Qt::AltModifier);
  EXPECT_TRUE(p.commands.empty());
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(area.Text(), "dk");
  PressThai(&area, "ด", Qt::AltModifier);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->objectName().toStdString(), "mnFile");
  p.messages.answers = {platform::Answer::No};
  PressThai(menu, "ื");
  EXPECT_EQ(p.commands, std::vector<tis::Command>{tis::Command::FileNew});
  EXPECT_EQ(area.Text(), "");
}

// A lone Alt tap, as a keyboard makes it: Alt pressed (Alt held), then let go.
void TapAlt() {
  QWidget* focus = QApplication::focusWidget();
  QTest::keyPress(focus, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt, Qt::NoModifier);
}

// A lone Alt tap puts the menu bar in its keyboard mode with the File menu current; a
// letter that names a menu opens it by the key's place, and one that names none is typed,
// never lost. Alt tapped again, or Alt+Shift (a layout switch), leaves typing as it was.
TEST(MainWindow, TypingAfterALoneAltTapIsNeverLost) {
  Program p;
  p.Show();
  auto& area = p.window.textArea();
  area.readKey = ThaiLayoutKey;
  QMenuBar* bar = p.window.menuBar();

  TapAlt();
  ASSERT_TRUE(bar->hasFocus());
  ASSERT_TRUE(bar->activeAction());
  EXPECT_EQ(bar->activeAction()->menu()->objectName().toStdString(), "mnFile");
  PressThai(QApplication::focusWidget(), "ก");  // the key D: no menu's letter
  EXPECT_EQ(area.Text(), "d");
  EXPECT_TRUE(area.hasFocus());
  EXPECT_FALSE(bar->activeAction());

  TapAlt();
  PressThai(QApplication::focusWidget(), "ด");  // the key F: the File menu
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->objectName().toStdString(), "mnFile");
  menu->close();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(area.hasFocus());

  TapAlt();
  TapAlt();
  EXPECT_TRUE(area.hasFocus());
  QTest::keyPress(&area, Qt::Key_Alt, Qt::AltModifier);
  QTest::keyPress(&area, Qt::Key_Shift, Qt::AltModifier | Qt::ShiftModifier);
  QTest::keyRelease(&area, Qt::Key_Shift, Qt::AltModifier);
  QTest::keyRelease(&area, Qt::Key_Alt, Qt::NoModifier);
  EXPECT_TRUE(area.hasFocus());
  PressThai(QApplication::focusWidget(), "ห");
  EXPECT_EQ(area.Text(), "ds");
  EXPECT_TRUE(p.commands.empty());
}

// While a file is read or written the main window shows the busy pointer, the text area
// too; a message box shown meanwhile keeps its own pointer.
TEST(MainWindow, TheBusyPointerCoversTheMainWindowOnly) {
  Program p;
  p.Show();
  platform::qt::MessageBoxes boxes(&p.window);
  p.window.SetBusyPointer(true);
  EXPECT_EQ(p.window.cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(p.window.textArea().viewport()->cursor().shape(), Qt::WaitCursor);
  Qt::CursorShape onBox = Qt::WaitCursor;
  bool overridden = true;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      onBox = box->cursor().shape();
      overridden = QApplication::overrideCursor() != nullptr;
      box->accept();
    }
  });
  boxes.Warning("w");
  EXPECT_EQ(onBox, Qt::ArrowCursor);
  EXPECT_FALSE(overridden);
  p.window.SetBusyPointer(false);
  EXPECT_EQ(p.window.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(p.window.textArea().viewport()->cursor().shape(), Qt::IBeamCursor);
}

// What a screen reader reads: the text area's name, each menu entry's caption without
// its access-key marks, and the document's name in the window's description.
TEST(MainWindow, AccessibleNames) {
  Program p;
  p.Show();
  QAccessibleInterface* area = QAccessible::queryAccessibleInterface(&p.window.textArea());
  ASSERT_TRUE(area);
  EXPECT_EQ(area->text(QAccessible::Name).toStdString(), "本文");
  const char* expected[] = {
      "TISﾌｧｲﾙ(Fﾌ)", "新規作成(Nｻ)", "開く(Oﾋ)...", "上書き保存(Sﾎ)", "名前を付けて保存(Aﾅ)...", "", "終了(Xｼ)",
      "編集(Eｳ)", "元に戻す(Uﾓ)", "", "切り取り(Tｷ)", "コピー(Cｺ)", "貼り付け(Pﾊ)", "", "TISコードとしてコピー(Iﾃ)",
      "TISコードを貼り付け(Sｱ)", "", "すべての範囲を選択(Aｽ)", "ﾍﾙﾌﾟ(Hﾍ)", "バージョン情報(Aﾊ)...",
  };
  std::vector<std::string> names;
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(p.window.menuBar());
  ASSERT_TRUE(bar);
  for (int i = 0; i < bar->childCount(); ++i) {
    QAccessibleInterface* top = bar->child(i);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->role(), QAccessible::MenuItem);
    names.push_back(top->text(QAccessible::Name).toStdString());
    QAccessibleInterface* menu = top->child(0);
    ASSERT_TRUE(menu) << names.back();
    for (int j = 0; j < menu->childCount(); ++j) names.push_back(menu->child(j)->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&p.window);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->text(QAccessible::Description).toStdString(), "(無題)");
  p.window.SetCaption("TisPad - THAI.TXT");
  EXPECT_EQ(window->text(QAccessible::Description).toStdString(), "THAI.TXT");
  p.window.SetCaption("コード変換中 ... 50%");  // a progress caption leaves the name of the document
  EXPECT_EQ(window->text(QAccessible::Description).toStdString(), "THAI.TXT");
}

// A file dropped onto the menu bar is opened as one dropped onto the text area.
TEST(MainWindow, AFileDroppedOntoTheMenuBarIsOpened) {
  Program p;
  p.Show();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile("/tmp/A B.TXT")});
  const QPoint at = p.window.menuBar()->geometry().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p.window, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&p.window, &drop);
  QApplication::processEvents();
  EXPECT_EQ(p.handlers.dropped, std::vector<std::string>{"/tmp/A B.TXT"});
  EXPECT_EQ(p.window.textArea().Text(), "");
}

}  // namespace

namespace {

TEST(CommandLine, TheArgumentsAreOneFileNameJoinedBySingleSpaces) {
  char prog[] = "tispad", a[] = "my", b[] = "thai  file.TXT", c[] = "-platform", bad[] = "\xA1\xFF";
  char* none[] = {prog};
  char* several[] = {prog, a, b, c};
  char* bytes[] = {prog, bad};
  EXPECT_EQ(platform::qt::CommandLineText(1, none), "");
  EXPECT_EQ(platform::qt::CommandLineText(4, several), "my thai  file.TXT -platform");
  EXPECT_EQ(platform::qt::CommandLineText(2, bytes), "\xA1\xFF");
}

}  // namespace

namespace {

TEST(Settings, NothingIsKeptBetweenRuns) {
  // The test program sets this up as the editor does.
  QSettings settings(QSettings::UserScope, "QtProject");
  settings.setValue("FileDialog/lastVisited", "file:///tmp");
  settings.sync();
  EXPECT_NE(settings.status(), QSettings::NoError) << settings.fileName().toStdString();
  EXPECT_TRUE(settings.fileName().startsWith("/dev/null/")) << settings.fileName().toStdString();
}

}  // namespace
