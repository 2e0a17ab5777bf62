// SPDX-License-Identifier: MIT
#include "platform/qt/text_area.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <utility>
#include <cmath>

#include "platform/clipboard_mapping.h"
#include "platform/qt/qt_text.h"
#include "platform/text_mapping.h"
#include "resources/runtime/messages.h"

namespace platform::qt {
namespace {

// The character-format property that tells a lone carriage return's U+2028 from a lone
// line feed's.
constexpr int kLoneCarriageReturnMark = QTextFormat::UserProperty + 13;
constexpr QChar kLineSeparator(0x2028);
constexpr QChar kCarriageReturnInArea{char16_t(kLoneCarriageReturn)};

QString AreaString(std::string_view codes) { return FromU32(AreaTextForCodes(codes)); }

// Codes of a piece of area text (block separators as U+2029).
std::string CodesOf(const QString& area) { return CodesForAreaText(ToU32(area)); }

// What typed text inserts (platform/text_mapping.h).
QString Typed(const QString& typed, bool keymappedLayout) {
  std::u32string mapped;
  for (const char32_t ch : ToU32(typed)) mapped.push_back(AreaCharForTypedChar(ch, keymappedLayout));
  return FromU32(mapped);
}

QTextCharFormat LoneCarriageReturnFormat() {
  QTextCharFormat format;
  format.setProperty(kLoneCarriageReturnMark, true);
  return format;
}

// The margin around the text: room for the widest overhang of a Thai mark, which the
// font draws left of where it stands (over the letter before it), so that a mark at the
// start of a line is not cut off at the area's edge; at least Qt's usual 4 pixels.
qreal DocumentMarginFor(const QFont& font) {
  const QFontMetricsF metrics(font);
  qreal overhang = 0;
  for (char16_t mark = 0x0E31; mark <= 0x0E4E; ++mark) {
    const QChar ch(mark);
    if (ch.category() != QChar::Mark_NonSpacing || !metrics.inFont(ch)) continue;
    overhang = std::max(overhang, -metrics.leftBearing(ch));
  }
  return std::max<qreal>(4, std::ceil(overhang) + 2);
}

}  // namespace

std::string CodesOfDrop(const QMimeData* data) {
  if (!data) return {};
  if (data->hasFormat(kCodesMimeType)) return data->data(kCodesMimeType).toStdString();
  return data->hasText() ? ClipboardCodesFromUnicode(ToU32(data->text())) : std::string();
}

std::string DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    // The path's own bytes, also when they are not UTF-8.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
  }
  return {};
}

TextArea::TextArea(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName("txEditArea");
  setAccessibleName(FromUtf8(tis::text::kTextAreaName));
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  const QFont font = AreaFont();
  setFont(font);
  document()->setDocumentMargin(DocumentMarginFor(font));
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!quiet_ && onChanged) onChanged();
  });
}

QFont TextArea::AreaFont() {
  QFont font("Thai Keymapped Naro");
  font.setPointSizeF(15.75);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

QString TextArea::AreaText() const {
  QString raw = document()->toRawText();
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().boolProperty(kLoneCarriageReturnMark)) continue;
      const int end = std::min(int(raw.size()), fragment.position() + fragment.length());
      for (int i = fragment.position(); i < end; ++i)
        if (raw[i] == kLineSeparator) raw[i] = kCarriageReturnInArea;
    }
  }
  return raw;
}

void TextArea::InsertArea(QTextCursor& cursor, const QString& area) {
  const QTextCharFormat plain;
  qsizetype from = 0;
  for (qsizetype i = 0; i <= area.size(); ++i) {
    const bool end = i == area.size();
    if (!end && area[i] != kCarriageReturnInArea && area[i] != kLineSeparator) continue;
    if (i > from) cursor.insertText(area.mid(from, i - from), plain);
    if (!end) cursor.insertText(QString(kLineSeparator), area[i] == kLineSeparator ? plain : LoneCarriageReturnFormat());
    from = i + 1;
  }
}

std::string TextArea::Text() const { return CodesOf(AreaText()); }

void TextArea::SetText(std::string_view codes) {
  QString area = AreaString(codes);
  const bool marks = area.contains(kCarriageReturnInArea);
  quiet_ = true;
  if (marks) area.replace(kCarriageReturnInArea, kLineSeparator);
  setPlainText(area);
  if (marks) {
    // Marked after the load, outside the undo history, which starts afresh here.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();  // one relayout for all the marks
    const std::u32string wanted = AreaTextForCodes(codes);
    // Area characters are all in the BMP: one widget position each.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (wanted[i] != kLoneCarriageReturn) continue;
      cursor.setPosition(int(i));
      cursor.setPosition(int(i) + 1, QTextCursor::KeepAnchor);
      cursor.setCharFormat(LoneCarriageReturnFormat());
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
  }
  quiet_ = false;
  if (onChanged) onChanged();
}

void TextArea::ReplaceAllUndoable(std::string_view codes) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  InsertArea(cursor, AreaString(codes));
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
  return CodesOf(AreaText().mid(c.selectionStart(), c.selectionEnd() - c.selectionStart()));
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
  const KeyMeaning meaning = readKey ? readKey(*e) : KeyMeaning{};
  if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
    // A shortcut or access key typed in a layout whose keys Qt did not match (a Thai
    // layout alone): matched by the same key's Latin character.
    if (runMenuKey && meaning.menuKey && runMenuKey(MenuSequence(*e, meaning))) {
      e->accept();
      return;
    }
    // Alt with a key that no menu takes types nothing: its character is no key of the
    // keymapped font.
    if ((mods & Qt::AltModifier) && !typed.isEmpty() && typed.at(0).isPrint()) {
      e->accept();
      return;
    }
  } else if (!typed.isEmpty()) {
    const QString text = Typed(typed, meaning.keymappedLayout);
    if (text != typed) {
      QKeyEvent mapped(e->type(), e->key(), e->modifiers(), text, e->isAutoRepeat(), ushort(e->count()));
      QPlainTextEdit::keyPressEvent(&mapped);
      e->setAccepted(mapped.isAccepted());
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(e);
}

void TextArea::inputMethodEvent(QInputMethodEvent* e) {
  // An input method may hand over typed keys as committed text instead of key presses:
  // they insert keymapped codes all the same.
  const QString commit = e->commitString();
  const QString text = Typed(commit, true);
  if (text != commit) {
    QInputMethodEvent mapped(e->preeditString(), e->attributes());
    mapped.setCommitString(text, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&mapped);
    e->setAccepted(mapped.isAccepted());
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
  if (!source || !(source->hasFormat(kCodesMimeType) || source->hasText())) return;
  const std::string codes = CodesOfDrop(source);
  // One edit block per paste, so that Undo takes back this paste alone and not the
  // pastes before it too.
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  if (cursor.hasSelection()) cursor.removeSelectedText();
  InsertArea(cursor, AreaString(codes));
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

// Dropped files are opened, never inserted: a drag that carries URLs is taken whole, or
// refused when it names no local file. What a drag carries is read when it enters: some
// drag sources no longer give it out by the time of the drop.
void TextArea::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* data = e->mimeData();
  drag_ = {data->hasUrls(), DroppedFile(data), CodesOfDrop(data)};
  if (!drag_.urls) return QPlainTextEdit::dragEnterEvent(e);
  if (drag_.file.empty()) return e->ignore();
  e->acceptProposedAction();
}

void TextArea::dragMoveEvent(QDragMoveEvent* e) {
  if (!drag_.urls) return QPlainTextEdit::dragMoveEvent(e);
  if (drag_.file.empty()) return e->ignore();
  e->acceptProposedAction();
}

void TextArea::dropEvent(QDropEvent* e) {
  const Drag drag = std::exchange(drag_, {});
  if (!drag.urls) {
    if (!CodesOfDrop(e->mimeData()).empty() || drag.codes.empty()) return QPlainTextEdit::dropEvent(e);
    // The text that the source showed on entering and no longer gives out.
    setTextCursor(cursorForPosition(e->position().toPoint()));
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    InsertArea(cursor, AreaString(drag.codes));
    cursor.endEditBlock();
    setTextCursor(cursor);
    e->acceptProposedAction();
    return;
  }
  if (drag.file.empty()) return e->ignore();
  e->acceptProposedAction();
  // The drag source waits for the drop to end: the file is opened after that, so that
  // the save question does not hold it.
  QTimer::singleShot(0, this, [this, path = drag.file] {
    if (onFileDropped) onFileDropped(path);
  });
}

}  // namespace platform::qt
