// SPDX-License-Identifier: MIT
#include "platform/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/qt/accessibility.h"
#include "platform/qt/qt_text.h"
#include "resources/runtime/messages.h"

namespace platform::qt {
namespace {

// The menu sizes its entries with the "&" marks of their captions left out, but the
// Fusion style, when it draws a caption, measures those marks too, and a caption that
// then seems too wide for its entry is cut short with "…" ("名前を付けて保存(&A&ﾅ)..."
// has two marks). Widening the menu by the largest such difference shows every caption
// whole.
void MakeRoomForAccessMarks(QMenu& menu) {
  const QFontMetrics metrics(menu.font());
  int extra = 0;
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    const QString caption = action->text();
    const int shown =
        metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, caption).width();
    extra = std::max(extra, metrics.horizontalAdvance(caption) - shown);
  }
  if (extra > 0) menu.setMinimumWidth(menu.sizeHint().width() + extra);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  InstallMenuAccessibility();
  textArea_ = new TextArea(this);
  setCentralWidget(textArea_);
  setAcceptDrops(true);
  menuBar()->installEventFilter(this);
  menuBar()->setFocusPolicy(Qt::NoFocus);
  textArea_->onChanged = [this] {
    if (events_) events_->OnTextChanged();
  };
  textArea_->runMenuKey = [this](const QKeySequence& key) { return RunMenuKey(key); };
  textArea_->onFileDropped = [this](const std::string& path) {
    if (events_) events_->OnFileDropped(path);
  };
  textArea_->isMenuShortcut = [this](const QKeySequence& key) {
    for (const auto& s : shortcuts_)
      if (s.matches(key) == QKeySequence::ExactMatch) return true;
    return false;
  };
  // A close that the ending session approved holds only for the document as it was then:
  // should the shutdown not happen after all, a later change must be asked about again.
  connect(textArea_, &QPlainTextEdit::textChanged, this, [this] { closeApproved_ = false; });
  // The desktop session's end asks the close query too.
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
    CommitSession(manager.allowsInteraction(), [&] { manager.cancel(); });
    manager.release();
  });
  textArea_->setFocus();
}

void MainWindow::SetMenu(std::span<const MenuRow> rows) {
  for (QMenu* menu : menus_) delete menu;
  menus_.clear();
  menuBar()->clear();
  commands_.clear();
  shortcuts_.clear();
  QMenu* current = nullptr;
  for (const MenuRow& row : rows) {
    const QString caption = FromUtf8(row.caption);
    const QString name = QString::fromUtf8(row.name);
    if (row.onMenuBar) {
      current = menuBar()->addMenu(caption);
      menus_.push_back(current);
      current->setObjectName(name);
      current->menuAction()->setObjectName(name);
      current->installEventFilter(this);
      continue;
    }
    if (!current) continue;
    if (std::string_view(row.caption) == "-") {
      current->addSeparator()->setObjectName(name);
      continue;
    }
    QAction* action = current->addAction(caption);
    action->setObjectName(name);
    commands_.push_back(action);
    if (*row.shortcut) {
      const QKeySequence key = QKeySequence::fromString(QString::fromUtf8(row.shortcut), QKeySequence::PortableText);
      action->setShortcut(key);
      action->setShortcutContext(Qt::WindowShortcut);
      shortcuts_.push_back(key);
    }
    const Command command = row.command;
    connect(action, &QAction::triggered, this, [this, command] {
      if (events_) events_->OnCommand(command);
    });
  }
  // Measuring the captions costs start-up time: each menu is widened when it is first
  // shown, before it takes its size.
  for (QMenu* menu : menus_)
    connect(menu, &QMenu::aboutToShow, menu, [menu] { MakeRoomForAccessMarks(*menu); }, Qt::SingleShotConnection);
}

void MainWindow::SetCaption(const std::string& caption) {
  // Qt reads "[*]" in a title as its modified marker; doubled, it shows as itself.
  QString title = FromUtf8(caption);
  title.replace("[*]", "[*][*]");
  setWindowTitle(title);
  // A screen reader names the document from the description: the caption's file title,
  // kept while a conversion shows its progress there instead.
  const std::string prefix = tis::text::FormatText(tis::text::kCaption);
  if (caption.rfind(prefix, 0) == 0) setAccessibleDescription(FromUtf8(caption.substr(prefix.size())));
}

void MainWindow::SetBusyPointer(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  // The main window's own pointer, and the text area's, which has one of its own; the
  // message boxes shown meanwhile keep theirs.
  if (busy) {
    setCursor(Qt::WaitCursor);
    textArea_->viewport()->setCursor(Qt::WaitCursor);
  } else {
    unsetCursor();
    textArea_->viewport()->setCursor(Qt::IBeamCursor);
  }
}

bool MainWindow::RunMenuKey(const QKeySequence& key) {
  if (key.isEmpty()) return false;
  for (QAction* action : commands_) {
    if (action->shortcut().isEmpty() || action->shortcut().matches(key) != QKeySequence::ExactMatch) continue;
    action->trigger();
    return true;
  }
  for (QAction* top : menuBar()->actions()) {
    if (QKeySequence::mnemonic(top->text()) != key) continue;
    menuBar()->setActiveAction(top);
    return true;
  }
  return false;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == QCoreApplication::instance() && e->type() == QEvent::Quit) {
    quitting_ = true;
    // The Quit's closes come while the application handles it, right after this filter.
    QTimer::singleShot(0, this, [this] { quitting_ = false; });
  }
  if (e->type() == QEvent::KeyPress && watched == menuBar() && !tryingMenuBarKey_ && menuBar()->hasFocus() &&
      !QApplication::activePopupWidget() && TypedAfterAltTap(*static_cast<QKeyEvent*>(e)))
    return true;
  if (e->type() == QEvent::KeyPress && (watched == menuBar() || qobject_cast<QMenu*>(watched))) {
    auto* key = static_cast<QKeyEvent*>(e);
    const QString text = key->text();
    if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && !text.isEmpty() &&
        text.at(0).unicode() > 0x7E && textArea_->readKey) {
      const KeyMeaning meaning = textArea_->readKey(*key);
      if (meaning.menuKey) {
        QKeyEvent latin(QEvent::KeyPress, meaning.menuKey, key->modifiers(),
                        QString(QChar(char16_t(meaning.menuKey))).toLower(), key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(watched, &latin);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

bool MainWindow::TypedAfterAltTap(QKeyEvent& key) {
  // A lone Alt tap puts the menu bar in its keyboard mode, its first menu highlighted:
  // a letter then opens the menu it names, by the key's place as Alt+letter does. A
  // character that names no menu is not lost: the menu bar lets go and the text area
  // types it. Space, Return and the arrows stay the menu bar's, as do Escape and Alt.
  const QString text = key.text();
  if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || text.isEmpty() ||
      !text.at(0).isPrint() || text.at(0).isSpace())
    return false;
  // A letter of a layout that is not Latin is offered as the Latin key of its place.
  int code = key.key();
  QString offered = text;
  if (text.at(0).unicode() > 0x7E && textArea_->readKey) {
    if (const int latin = textArea_->readKey(key).menuKey) {
      code = latin;
      offered = QString(QChar(char16_t(latin))).toLower();
    }
  }
  QKeyEvent tried(QEvent::KeyPress, code, key.modifiers(), offered, key.isAutoRepeat(), ushort(key.count()));
  tryingMenuBarKey_ = true;
  QCoreApplication::sendEvent(menuBar(), &tried);
  tryingMenuBarKey_ = false;
  if (tried.isAccepted()) return true;
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(menuBar(), &escape);
  QCoreApplication::sendEvent(textArea_, &key);
  return true;
}

// A file dropped onto the menu bar opens as one dropped onto the text area does.
// What the drag carries is read when it enters, as the text area does.
void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  droppedFile_ = DroppedFile(e->mimeData());
  if (droppedFile_.empty()) return e->ignore();
  e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  const std::string path = std::exchange(droppedFile_, {});
  if (path.empty()) return e->ignore();
  e->acceptProposedAction();
  QTimer::singleShot(0, this, [this, path] {
    if (events_) events_->OnFileDropped(path);
  });
}

int MainWindow::TwipsToPixels(int twips) const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const double dpi = s ? s->logicalDotsPerInch() : 96.0;
  return int(std::lround(twips * dpi / 1440.0));
}

void MainWindow::ShowAtStartPosition() {
  startPosition_ = QPoint(TwipsToPixels(1125), TwipsToPixels(2130));
  startSize_ = QSize(TwipsToPixels(7230), TwipsToPixels(3795));
  move(startPosition_);
  resize(startSize_);
  setWindowState(Qt::WindowNoState);
  show();
  textArea_->setFocus();
  FitFrameToStartSize(0);
}

void MainWindow::FitFrameToStartSize(int attempt) {
  // The start size is that of the whole window, frame and title bar included. The frame
  // is known only once the window manager has framed the window, shortly after it is
  // shown; without a window manager there is none, and the window already has its size.
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  if (!frame.isNull()) {
    resize(startSize_ - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    if (frameGeometry().topLeft() != startPosition_) move(startPosition_);
    return;
  }
  constexpr int kAttempts = 40;  // about a second
  if (attempt < kAttempts)
    QTimer::singleShot(25, this, [this, attempt] { FitFrameToStartSize(attempt + 1); });
}

bool MainWindow::CloseQueryKeepsWindow() { return events_ && events_->OnCloseQuery(); }

void MainWindow::CommitSession(bool allowsInteraction, const std::function<void()>& cancel) {
  if (!allowsInteraction || !events_) return;
  if (CloseQueryKeepsWindow()) {
    closeApproved_ = false;
    cancel();
    return;
  }
  // The session manager ends the program, once every program has agreed, by a Quit to
  // the application, which closes the windows while it is handled. Nothing reports a
  // shutdown that another program cancels, so the answer holds for the closes of that
  // Quit alone: any other close asks again.
  closeApproved_ = true;
  if (!watchingQuit_) {
    QCoreApplication::instance()->installEventFilter(this);
    watchingQuit_ = true;
  }
}

void MainWindow::closeEvent(QCloseEvent* e) {
  const bool approved = closeApproved_ && quitting_;
  closeApproved_ = false;
  if (approved || !CloseQueryKeepsWindow()) {
    e->accept();
    return;
  }
  e->ignore();
}

}  // namespace platform::qt
