// SPDX-License-Identifier: MIT
// The main window Form1: a menu bar above the text area, which covers the rest.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/qt/text_area.h"

namespace platform::qt {

class MainWindow : public QMainWindow, public platform::MainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  TextArea& textArea() { return *textArea_; }

  void SetMenu(std::span<const MenuRow> rows) override;
  void SetEvents(WindowEvents* events) override { events_ = events; }
  void SetCaption(const std::string& caption) override;
  void SetBusyPointer(bool busy) override;
  bool RequestClose() override { return close(); }

  // Shows the window at its place and size of every start, converted from twips at the
  // screen's real resolution: left 1125, top 2130, 7230 wide and 3795 high, frame included.
  void ShowAtStartPosition();
  // The size in pixels that twips give on this window's screen.
  int TwipsToPixels(int twips) const;

  // The desktop session is ending: ask the close query, and cancel the shutdown when it
  // says so. The shutdown that goes on closes the window without asking again; should it
  // not happen (another program cancels it), the next close asks again. The window
  // answers the application's commit-data requests so.
  void CommitSession(bool allowsInteraction, const std::function<void()>& cancel);

  // Runs the entry whose shortcut `key` is, or opens the menu whose access key it is;
  // false when no menu takes it.
  bool RunMenuKey(const QKeySequence& key);

 protected:
  void closeEvent(QCloseEvent* e) override;
  // Keys in an open menu or on the menu bar: a letter of another layout (Thai) is taken
  // as the Latin letter of the same key, so that the entries' access keys work.
  bool eventFilter(QObject* watched, QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  void FitFrameToStartSize(int attempt);

  // Asks the close query; without a handler the window may close.
  bool CloseQueryKeepsWindow();
  // A printable key pressed while the menu bar is in its keyboard mode (after a lone Alt
  // tap), no menu open: the menu it names opens, or the text area types it.
  bool TypedAfterAltTap(QKeyEvent& key);

  WindowEvents* events_ = nullptr;
  TextArea* textArea_;
  QPoint startPosition_;
  QSize startSize_;
  std::vector<QMenu*> menus_;
  std::vector<QKeySequence> shortcuts_;
  std::vector<QAction*> commands_;
  std::string droppedFile_;  // the file of the drag under way, read when it entered
  bool busy_ = false;
  bool closeApproved_ = false;  // "No" at the session's end, for the closes of its Quit
  bool quitting_ = false;       // the application is handling a Quit
  bool watchingQuit_ = false;
  bool tryingMenuBarKey_ = false;  // a key is being offered to the menu bar in its keyboard mode
};

}  // namespace platform::qt
