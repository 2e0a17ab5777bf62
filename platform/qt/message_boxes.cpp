// SPDX-License-Identifier: MIT
#include "platform/qt/message_boxes.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/runtime/messages.h"

namespace platform::qt {
namespace {

// Plain text always: a file name in a message must never be read as markup.
void Prepare(QMessageBox& box, const std::string& title, const std::string& text) {
  box.setWindowTitle(FromUtf8(title));
  // Set before the text, so that the box never holds the message under Qt's default format, which
  // guesses whether a text is markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(FromUtf8(text));
  box.setWindowModality(Qt::ApplicationModal);
}

// Chooses a box's button by its access letter, matched by the key's place as the menus
// match theirs: under a Thai layout the key N types a Thai letter, which neither Qt's
// letter keys nor its Alt shortcuts of the buttons would take. With or without Alt (or
// Shift); Ctrl and the Windows key are left to Qt.
class ButtonLetters : public QObject {
 public:
  ButtonLetters(QMessageBox& box, KeyReader read) : QObject(&box), box_(box), read_(std::move(read)) {
    box.installEventFilter(this);
    for (QAbstractButton* button : box.buttons()) button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress || !read_) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const int letter = read_(*key).menuKey;
    if (letter == 0) return false;
    for (QAbstractButton* button : box_.buttons()) {
      const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
      if (mnemonic.isEmpty() || mnemonic[0].key() != Qt::Key(letter) || !button->isEnabled()) continue;
      button->click();
      return true;
    }
    return false;
  }

 private:
  QMessageBox& box_;
  KeyReader read_;
};

}  // namespace

void MessageBoxes::Warning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, {}, {}, QMessageBox::Ok, parent_);
  Prepare(box, tis::text::kAppTitle, text);
  // Returns only once the box is closed; its own event loop runs meanwhile, so timers and repaints
  // still go on.
  box.exec();
}

Answer MessageBoxes::Question(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, {}, {}, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  parent_);
  Prepare(box, tis::text::kAppTitle, text);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  // Yes and No carry their letters in every translation; Cancel gets C, as a Japanese
  // desktop writes it.
  QAbstractButton* cancel = box.button(QMessageBox::Cancel);
  if (cancel && QKeySequence::mnemonic(cancel->text()).isEmpty())
    cancel->setText(cancel->text() + QStringLiteral("(&C)"));
  new ButtonLetters(box, readKey);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

void MessageBoxes::Notice(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok, parent_);
  Prepare(box, title, text);
  box.exec();
}

}  // namespace platform::qt
