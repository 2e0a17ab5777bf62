#include "platform/qt/text_area.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/clipboard_mapping.h"
#include "platform/qt/qt_text.h"
#include "platform/text_mapping.h"

namespace platform::qt {
namespace {

QString AreaString(std::string_view codes) { return FromU32(AreaTextForCodes(codes)); }

// Codes of a piece of raw document text (block separators as U+2029).
std::string CodesOf(const QString& raw) { return CodesForAreaText(ToU32(raw)); }

// What typed text inserts: each printable ASCII character is a key of the keymapped font.
QString Keymapped(const QString& typed) {
  std::u32string mapped;
  for (const char32_t ch : ToU32(typed)) mapped.push_back(AreaCharForTypedChar(ch));
  return FromU32(mapped);
}

}  // namespace

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("txEditArea");
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  QFont font("Thai Keymapped Naro");
  font.setPointSizeF(15.75);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  setFont(font);
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (onChanged) onChanged();
  });
}

std::string TextArea::Text() const { return CodesOf(document()->toRawText()); }

void TextArea::SetText(std::string_view codes) { setPlainText(AreaString(codes)); }

void TextArea::ReplaceAllUndoable(std::string_view codes) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(AreaString(codes));
  cursor.endEditBlock();
  cursor.setPosition(0);
  setTextCursor(cursor);
}

std::size_t TextArea::Length() const { return Text().size(); }

std::size_t TextArea::CodesBefore(int position) const {
  return CodesOf(document()->toRawText().left(position)).size();
}

int TextArea::PositionOfCode(std::size_t codes) const {
  const QString raw = document()->toRawText();
  std::size_t seen = 0;
  int position = 0;
  while (position < raw.size() && seen < codes) {
    const QChar ch = raw.at(position);
    seen += IsAreaLineBreak(ch.unicode()) ? 2 : 1;
    position += (ch.isHighSurrogate() && position + 1 < raw.size()) ? 2 : 1;
  }
  return position;
}

std::size_t TextArea::SelectionStart() const { return CodesBefore(textCursor().selectionStart()); }

std::size_t TextArea::SelectionLength() const {
  const QTextCursor c = textCursor();
  return CodesBefore(c.selectionEnd()) - CodesBefore(c.selectionStart());
}

std::string TextArea::SelectedText() const {
  const QTextCursor c = textCursor();
  return CodesOf(document()->toRawText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
}

void TextArea::SetSelection(std::size_t start, std::size_t length) {
  const std::size_t total = Length();
  if (start > total || length > total - start) throw Failure("selection out of range");
  QTextCursor c = textCursor();
  c.setPosition(PositionOfCode(start));
  c.setPosition(PositionOfCode(start + length), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

bool TextArea::event(QEvent* e) {
  if (e->type() == QEvent::ShortcutOverride && isMenuShortcut) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (isMenuShortcut(QKeySequence(key->keyCombination()))) {
      // Leave the key to the menu's shortcut, which runs the menu command.
      e->ignore();
      return true;
    }
  }
  return QPlainTextEdit::event(e);
}

void TextArea::keyPressEvent(QKeyEvent* e) {
  const auto mods = e->modifiers() & ~Qt::KeypadModifier;
  if (e->key() == Qt::Key_Backspace && mods == Qt::AltModifier) {
    undo();
    e->accept();
    return;
  }
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (mods & Qt::ShiftModifier)) {
    // A line break is always the pair 13, 10: no soft line separator.
    textCursor().insertBlock();
    ensureCursorVisible();
    e->accept();
    return;
  }
  const QString typed = e->text();
  if (!typed.isEmpty() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QString text = Keymapped(typed);
    if (text != typed) {
      QKeyEvent keymapped(e->type(), e->key(), e->modifiers(), text, e->isAutoRepeat(),
                          ushort(e->count()));
      QPlainTextEdit::keyPressEvent(&keymapped);
      e->setAccepted(keymapped.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TextArea::inputMethodEvent(QInputMethodEvent* e) {
  // An input method may hand over typed keys as committed text instead of key presses:
  // they insert keymapped codes all the same.
  const QString commit = e->commitString();
  const QString text = Keymapped(commit);
  if (text != commit) {
    QInputMethodEvent keymapped(e->preeditString(), e->attributes());
    keymapped.setCommitString(text, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&keymapped);
    e->setAccepted(keymapped.isAccepted());
    return;
  }
  QPlainTextEdit::inputMethodEvent(e);
}

QMimeData* TextArea::createMimeDataFromSelection() const {
  const std::string codes = SelectedText();
  auto* mime = new QMimeData;
  mime->setText(FromU32(UnicodeFromClipboardCodes(codes)));
  mime->setData(kCodesMimeType, QByteArray::fromStdString(codes));
  return mime;
}

bool TextArea::canInsertFromMimeData(const QMimeData* source) const {
  return source && (source->hasFormat(kCodesMimeType) || source->hasText());
}

void TextArea::insertFromMimeData(const QMimeData* source) {
  // Qt 6.4 crashes when the X clipboard holds no text: nothing to insert then.
  if (!source) return;
  std::string codes;
  if (source->hasFormat(kCodesMimeType))
    codes = source->data(kCodesMimeType).toStdString();
  else if (source->hasText())
    codes = ClipboardCodesFromUnicode(ToU32(source->text()));
  else
    return;
  // One edit block per paste, so that Undo takes back this paste alone and not the
  // pastes before it too.
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.insertText(AreaString(codes));
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace platform::qt
