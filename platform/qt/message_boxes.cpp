// SPDX-License-Identifier: MIT
#include "platform/qt/message_boxes.h"

#include <QMessageBox>
#include <QPushButton>

#include "platform/qt/qt_text.h"
#include "resources/runtime/messages.h"

namespace platform::qt {
namespace {

// Plain text always: a file name in a message must never be read as markup.
void Prepare(QMessageBox& box, const std::string& title, const std::string& text) {
  box.setWindowTitle(FromUtf8(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(FromUtf8(text));
  box.setWindowModality(Qt::ApplicationModal);
}

}  // namespace

void MessageBoxes::Warning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, {}, {}, QMessageBox::Ok, parent_);
  Prepare(box, tis::text::kAppTitle, text);
  box.exec();
}

Answer MessageBoxes::Question(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, {}, {}, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  parent_);
  Prepare(box, tis::text::kAppTitle, text);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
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
