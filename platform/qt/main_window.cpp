#include "platform/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "platform/qt/qt_text.h"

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

MainWindow::MainWindow(const std::vector<MenuItem>& menu, QWidget* parent) : QMainWindow(parent) {
  setObjectName("Form1");
  textArea_ = new TextArea(this);
  setCentralWidget(textArea_);

  QMenu* current = nullptr;
  for (const MenuItem& item : menu) {
    const QString caption = FromUtf8(item.caption);
    if (item.onMenuBar) {
      current = menuBar()->addMenu(caption);
      current->setObjectName(QString::fromStdString(item.name));
      current->menuAction()->setObjectName(QString::fromStdString(item.name));
      continue;
    }
    if (!current) continue;
    if (item.caption == "-") {
      current->addSeparator()->setObjectName(QString::fromStdString(item.name));
      continue;
    }
    QAction* action = current->addAction(caption);
    action->setObjectName(QString::fromStdString(item.name));
    if (!item.shortcut.empty()) {
      const QKeySequence key = QKeySequence::fromString(QString::fromStdString(item.shortcut),
                                                        QKeySequence::PortableText);
      action->setShortcut(key);
      action->setShortcutContext(Qt::WindowShortcut);
      shortcuts_.push_back(key);
    }
    const int command = item.command;
    connect(action, &QAction::triggered, this, [this, command] {
      if (onCommand) onCommand(command);
    });
  }
  // Measuring the captions costs start-up time: each menu is widened when it is first
  // shown, before it takes its size.
  for (QMenu* menu : menuBar()->findChildren<QMenu*>())
    connect(menu, &QMenu::aboutToShow, menu, [menu] { MakeRoomForAccessMarks(*menu); }, Qt::SingleShotConnection);
  menuBar()->setFocusPolicy(Qt::NoFocus);
  textArea_->isMenuShortcut = [this](const QKeySequence& key) {
    for (const auto& s : shortcuts_)
      if (s.matches(key) == QKeySequence::ExactMatch) return true;
    return false;
  };
  // A close that the ending session approved holds only for the document as it was then:
  // should the shutdown not happen after all, a later change must be asked about again.
  connect(textArea_, &QPlainTextEdit::textChanged, this, [this] { closeApproved_ = false; });
  textArea_->setFocus();
}

QAction* MainWindow::action(const std::string& name) const {
  return findChild<QAction*>(QString::fromStdString(name));
}

void MainWindow::SetCaption(const std::string& caption) {
  // Qt reads "[*]" in a title as its modified marker; doubled, it shows as itself.
  QString title = FromUtf8(caption);
  title.replace("[*]", "[*][*]");
  setWindowTitle(title);
}

void MainWindow::SetBusyPointer(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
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

void MainWindow::CommitSession(bool allowsInteraction, const std::function<void()>& cancel) {
  if (!allowsInteraction || !onCloseQuery) return;
  if (onCloseQuery())
    cancel();
  else
    closeApproved_ = true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (closeApproved_ || !onCloseQuery || !onCloseQuery()) {
    e->accept();
    return;
  }
  e->ignore();
}

}  // namespace platform::qt
