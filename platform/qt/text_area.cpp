// SPDX-License-Identifier: MIT
#include "platform/qt/text_area.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMenu>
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
#include <functional>
#include <memory>
#include <vector>

#include "platform/clipboard_mapping.h"
#include "platform/qt/clipboard.h"
#include "platform/qt/qt_text.h"
#include "platform/text_mapping.h"
#include "resources/runtime/messages.h"

namespace platform::qt {
namespace {

// Codes of a block's text.
std::string CodesOf(const QString& area) { return CodesForAreaText(ToU32(area)); }

// What typed or committed text inserts (platform/text_mapping.h). A line end in it is no
// key: only the Enter keys insert line ends, as breaks of their own.
QString Typed(const QString& typed, bool keymappedLayout) {
  std::u32string mapped;
  for (const char32_t ch : ToU32(typed))
    mapped.push_back(ch == U'\r' || ch == U'\n' ? kReplacementChar : AreaCharForTypedChar(ch, keymappedLayout));
  return FromU32(mapped);
}

// The character-format property of a block separator that tells which bytes the line
// end it stands for holds: absent (0) for the pair 13, 10.
constexpr int kLineEndProperty = QTextFormat::UserProperty + 13;
enum LineEnd : int { kPairEnd = 0, kLoneLineFeedEnd = 1, kLoneCarriageReturnEnd = 2 };

QTextCharFormat LineEndFormat(LineEnd end) {
  QTextCharFormat format;
  if (end != kPairEnd) format.setProperty(kLineEndProperty, int(end));
  return format;
}

// The line end before `block` (the break whose separator ends the block before it).
LineEnd EndBefore(const QTextBlock& block) { return LineEnd(block.charFormat().intProperty(kLineEndProperty)); }

// The codes of the line end after `block`: none after the last block.
std::string_view EndCodesAfter(const QTextBlock& block) {
  const QTextBlock next = block.next();
  if (!next.isValid()) return {};
  switch (EndBefore(next)) {
    case kLoneLineFeedEnd: return "\n";
    case kLoneCarriageReturnEnd: return "\r";
    default: return "\r\n";
  }
}

// The number of codes that the first `units` UTF-16 units of a block's text hold: one
// per character.
std::size_t CodesInUnits(const QString& text, int units) {
  std::size_t codes = 0;
  for (int i = 0; i < units && i < text.size(); ++i)
    if (!text[i].isLowSurrogate()) ++codes;
  return codes;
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
  // The paragraph under the cursor keeps its shaped text and character attributes after
  // each layout: Qt otherwise drops them, and finds them again, line breaks of all its
  // Thai by dictionary included, for every paint of the cursor and every move of it.
  connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { KeepLayoutOfCursorBlock(); });
}

void TextArea::KeepLayoutOfCursorBlock() {
  // Kept for every paragraph the cursor has been in: a few bytes a character.
  const QTextBlock block = textCursor().block();
  if (block.isValid() && block.layout()) block.layout()->setCacheEnabled(true);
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

void TextArea::InsertCodes(QTextCursor& cursor, std::string_view codes) {
  const QTextCharFormat plain;
  const std::u32string area = AreaTextForCodes(codes);
  std::size_t from = 0;
  for (std::size_t i = 0; i <= area.size(); ++i) {
    const bool last = i == area.size();
    const char32_t ch = last ? 0 : area[i];
    const bool end = !last && (IsAreaLineBreak(ch) || ch == kLoneLineFeed || ch == kLoneCarriageReturn);
    if (!last && !end) continue;
    if (i > from) cursor.insertText(FromU32(std::u32string_view(area).substr(from, i - from)), plain);
    if (end) {
      const LineEnd kind = ch == kLoneLineFeed ? kLoneLineFeedEnd : ch == kLoneCarriageReturn ? kLoneCarriageReturnEnd : kPairEnd;
      // Formats given here, never taken from the text beside the cursor, so that a new
      // break is the one its codes are.
      cursor.insertBlock(QTextBlockFormat(), LineEndFormat(kind));
    }
    from = i + 1;
  }
}

std::string TextArea::Text() const {
  std::string codes;
  codes.reserve(std::size_t(document()->characterCount()) + std::size_t(document()->blockCount()));
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    codes += CodesOf(block.text());
    codes += EndCodesAfter(block);
  }
  return codes;
}

void TextArea::SetText(std::string_view codes) {
  quiet_ = true;
  // Nothing of the document before is carried into this one: the format under the
  // cursor, which Qt would lay over the whole new text, the marks, the undo steps and
  // the scroll position.
  setCurrentCharFormat(QTextCharFormat());
  std::u32string area = AreaTextForCodes(codes);
  std::vector<int> loneEnds;  // block numbers after a lone line end, and its kind
  std::vector<LineEnd> kinds;
  int block = 0;
  for (char32_t& ch : area) {
    if (IsAreaLineBreak(ch)) {
      ++block;
    } else if (ch == kLoneLineFeed || ch == kLoneCarriageReturn) {
      ++block;
      loneEnds.push_back(block);
      kinds.push_back(ch == kLoneLineFeed ? kLoneLineFeedEnd : kLoneCarriageReturnEnd);
      ch = U'\n';
    }
  }
  setPlainText(FromU32(area));
  // Marked after the load, outside the undo history, which starts afresh here.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  cursor.beginEditBlock();  // one relayout for all the marks
  cursor.select(QTextCursor::Document);
  cursor.setCharFormat(QTextCharFormat());
  for (std::size_t i = 0; i < loneEnds.size(); ++i) {
    // A block's char format is that of the separator before it: its line end's.
    cursor.setPosition(document()->findBlockByNumber(loneEnds[i]).position());
    cursor.setBlockCharFormat(LineEndFormat(kinds[i]));
  }
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
  QTextCursor start(document());
  setTextCursor(start);
  setCurrentCharFormat(QTextCharFormat());
  verticalScrollBar()->setValue(0);
  quiet_ = false;
  if (onChanged) onChanged();
}

void TextArea::ReplaceAllUndoable(std::string_view codes) {
  QTextCursor cursor(document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.removeSelectedText();
  cursor.setBlockCharFormat(QTextCharFormat());
  cursor.setCharFormat(QTextCharFormat());
  InsertCodes(cursor, codes);
  cursor.endEditBlock();
  cursor.setPosition(0);
  setTextCursor(cursor);
  setCurrentCharFormat(QTextCharFormat());
}

std::size_t TextArea::Length() const {
  std::size_t codes = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    codes += CodesInUnits(block.text(), block.length()) + EndCodesAfter(block).size();
  return codes;
}

std::size_t TextArea::CodesBefore(int position) const {
  std::size_t codes = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (position <= block.position() + text.size())
      return codes + CodesInUnits(text, std::max(0, position - block.position()));
    codes += CodesInUnits(text, int(text.size())) + EndCodesAfter(block).size();
  }
  return codes;
}

int TextArea::PositionOfCode(std::size_t codes) const {
  std::size_t seen = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    int unit = 0;
    while (unit < text.size() && seen < codes) {
      unit += (text[unit].isHighSurrogate() && unit + 1 < text.size()) ? 2 : 1;
      ++seen;
    }
    const std::size_t end = EndCodesAfter(block).size();
    if (seen >= codes || end == 0) return block.position() + unit;
    seen += end;
    // A code inside the pair 13, 10 is taken as after the line end.
    if (seen >= codes) return block.next().position();
  }
  return 0;
}

std::size_t TextArea::SelectionStart() const { return CodesBefore(textCursor().selectionStart()); }

std::size_t TextArea::SelectionLength() const {
  const QTextCursor c = textCursor();
  return CodesBefore(c.selectionEnd()) - CodesBefore(c.selectionStart());
}

std::string TextArea::SelectedText() const {
  const QTextCursor c = textCursor();
  const std::size_t start = CodesBefore(c.selectionStart());
  return Text().substr(start, CodesBefore(c.selectionEnd()) - start);
}

void TextArea::SetSelection(std::size_t start, std::size_t length) {
  const std::size_t total = Length();
  if (start > total || length > total - start) throw Failure("selection out of range");
  QTextCursor c = textCursor();
  c.setPosition(PositionOfCode(start));
  c.setPosition(PositionOfCode(start + length), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

template <class Edit>
void TextArea::AsOneEdit(QTextCursor& cursor, Edit&& edit) {
  // Only edits through cursors of the document itself run inside the block: the widget's
  // own handling reads the layout, which is out of date until the block ends.
  QTextCursor group(document());
  group.beginEditBlock();
  const int from = cursor.selectionStart();
  edit();
  // Line ends come together only where the edit was.
  JoinLoneLineEnds(std::min(from, cursor.position()), std::max(from, cursor.position()));
  group.endEditBlock();
}

void TextArea::JoinAfterQtEdit(int revisionBefore) {
  if (document()->revision() == revisionBefore || !HasLoneEndsToJoin()) return;
  // Made part of the edit just done where it was an edit block, a step of its own else.
  QTextCursor group(document());
  group.joinPreviousEditBlock();
  JoinLoneLineEnds(0, document()->characterCount());
  group.endEditBlock();
}

bool TextArea::HasLoneEndsToJoin() const {
  for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next())
    if (block.length() == 1 && EndBefore(block) == kLoneCarriageReturnEnd && block.next().isValid() &&
        EndBefore(block.next()) == kLoneLineFeedEnd)
      return true;
  return false;
}

void TextArea::JoinLoneLineEnds(int from, int to) {
  // An empty block between a lone 13 and a lone 10 holds the codes 13, 10.
  QTextBlock block = document()->findBlock(from);
  if (block.previous().isValid()) block = block.previous();
  for (; block.isValid() && block.position() <= to + 1; block = block.next()) {
    if (block.length() != 1 || EndBefore(block) != kLoneCarriageReturnEnd) continue;
    const QTextBlock next = block.next();
    if (!next.isValid() || EndBefore(next) != kLoneLineFeedEnd) continue;
    QTextCursor join(document());
    join.setPosition(block.position());
    join.deleteChar();  // the lone 10's separator
    join.setBlockCharFormat(LineEndFormat(kPairEnd));
    block = join.block();
  }
}

void TextArea::Cut() {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) return;
  copy();
  AsOneEdit(cursor, [&] { cursor.removeSelectedText(); });
  setTextCursor(cursor);
}

void TextArea::DeleteKey(QTextCursor::MoveOperation move) {
  QTextCursor cursor = textCursor();
  if (!cursor.hasSelection()) {
    if (move == QTextCursor::NextCharacter) {
      // One character, a Thai letter with its marks, or one line end.
      cursor.movePosition(move, QTextCursor::KeepAnchor);
    } else if (move == QTextCursor::PreviousCharacter) {
      // One code, so that a mark typed wrong goes alone; or one line end. Qt's own
      // Backspace takes one character too.
      const int at = cursor.position();
      if (at == 0) return;
      cursor.setPosition(at - 1 - (at >= 2 && document()->characterAt(at - 1).isLowSurrogate() ? 1 : 0),
                         QTextCursor::KeepAnchor);
    } else {
      cursor.movePosition(move, QTextCursor::KeepAnchor);
    }
  }
  if (!cursor.hasSelection()) return;
  AsOneEdit(cursor, [&] { cursor.removeSelectedText(); });
  setTextCursor(cursor);
  ensureCursorVisible();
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
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
      !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    // Return and keypad Enter, with Shift or without, insert the pair 13, 10: no soft
    // line separator, and no mark of the line end beside the cursor.
    QTextCursor cursor = textCursor();
    AsOneEdit(cursor, [&] { cursor.insertBlock(QTextBlockFormat(), LineEndFormat(kPairEnd)); });
    setTextCursor(cursor);
    ensureCursorVisible();
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Paste)) {
    Paste();
    e->accept();
    return;
  }
  if (e->matches(QKeySequence::Cut)) {
    Cut();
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
  } else if (!typed.isEmpty() && typed.at(0).isPrint()) {
    // Typing replaces the selection by text, which joins no line ends; Qt's own handling
    // keeps the typed keys of a word one undo step.
    const QString text = Typed(typed, meaning.keymappedLayout);
    if (text != typed) {
      QKeyEvent mapped(e->type(), e->key(), e->modifiers(), text, e->isAutoRepeat(), ushort(e->count()));
      QPlainTextEdit::keyPressEvent(&mapped);
      e->setAccepted(mapped.isAccepted());
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  // The deleting keys, done here so that the line ends they bring together join in the
  // same undo step.
  static const struct {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
  } deletes[] = {
      {QKeySequence::Delete, QTextCursor::NextCharacter},
      {QKeySequence::Backspace, QTextCursor::PreviousCharacter},
      {QKeySequence::DeleteEndOfWord, QTextCursor::NextWord},
      {QKeySequence::DeleteStartOfWord, QTextCursor::PreviousWord},
      {QKeySequence::DeleteEndOfLine, QTextCursor::EndOfBlock},
  };
  for (const auto& d : deletes) {
    const bool plain = (d.key == QKeySequence::Backspace && e->key() == Qt::Key_Backspace &&
                        (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) ||
                       (d.key == QKeySequence::Delete && e->key() == Qt::Key_Delete && mods == Qt::NoModifier);
    if (!plain && !e->matches(d.key)) continue;
    DeleteKey(d.move);
    e->accept();
    return;
  }
  const int revision = document()->revision();
  QPlainTextEdit::keyPressEvent(e);
  JoinAfterQtEdit(revision);
}

void TextArea::inputMethodEvent(QInputMethodEvent* e) {
  // What an input method commits is the characters it means, whatever the layout under
  // it: a Thai input method commits Thai, and its ASCII marks and digits are the Thai
  // keyboard's own (the full stop of "พ.ศ."), not keys of the keymapped font. So each
  // committed character inserts the code that draws it, where one exists, or else shows
  // as one foreign code, as a character typed in a Thai layout does. The preedit text is
  // shown as Qt shows it.
  const QString commit = e->commitString();
  const QString text = Typed(commit, false);
  if (text != commit) {
    QInputMethodEvent mapped(e->preeditString(), e->attributes());
    mapped.setCommitString(text, e->replacementStart(), e->replacementLength());
    const int revision = document()->revision();
    QPlainTextEdit::inputMethodEvent(&mapped);
    JoinAfterQtEdit(revision);
    e->setAccepted(mapped.isAccepted());
    return;
  }
  const int revision = document()->revision();
  QPlainTextEdit::inputMethodEvent(e);
  JoinAfterQtEdit(revision);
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
  InsertPasted(CodesOfDrop(source));
}

void TextArea::InsertPasted(const std::string& codes) {
  // One edit block per paste, so that Undo takes back this paste alone and not the
  // pastes before it too.
  QTextCursor cursor = textCursor();
  AsOneEdit(cursor, [&] {
    if (cursor.hasSelection()) cursor.removeSelectedText();
    InsertCodes(cursor, codes);
  });
  setTextCursor(cursor);
  ensureCursorVisible();
}

void TextArea::Paste() { InsertRead(ReadClipboard(kCodesMimeType)); }

void TextArea::InsertRead(const ClipboardRead& read) {
  if (read.failed) return;
  if (read.hasExact) return InsertPasted(read.exact.toStdString());
  // Nothing to insert from a clipboard without text.
  if (read.hasText) InsertPasted(ClipboardCodesFromUnicode(ToU32(read.text)));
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
    if (!CodesOfDrop(e->mimeData()).empty() || drag.codes.empty())
    {
      const int revision = document()->revision();
      QPlainTextEdit::dropEvent(e);
      return JoinAfterQtEdit(revision);
    }
    // The text that the source showed on entering and no longer gives out.
    setTextCursor(cursorForPosition(e->position().toPoint()));
    InsertPasted(drag.codes);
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

void TextArea::mouseReleaseEvent(QMouseEvent* e) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (e->button() != Qt::MiddleButton || isReadOnly() || !clipboard || !clipboard->supportsSelection())
    return QPlainTextEdit::mouseReleaseEvent(e);
  // The middle button pastes the X selection where it is let go, read within the same
  // limit of time as the clipboard.
  setTextCursor(cursorForPosition(e->position().toPoint()));
  e->accept();
  InsertRead(ReadClipboard(kCodesMimeType, QClipboard::Selection));
}

void TextArea::contextMenuEvent(QContextMenuEvent* e) {
  // Qt's own menu reads the clipboard, with no limit in time, to tell whether Paste may
  // be chosen: this one, with the same entries, reads it only when Paste is chosen, and
  // its Cut, Paste and Delete go the ways of the keys.
  const auto text = [](const char* source, QKeySequence::StandardKey key) {
    QString shown = QCoreApplication::translate("QWidgetTextControl", source);
    const QKeySequence sequence(key);
    if (!sequence.isEmpty()) shown += QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText);
    return shown;
  };
  QMenu menu(this);
  const bool selection = textCursor().hasSelection();
  const auto add = [&](const char* source, QKeySequence::StandardKey key, const char* name, bool enabled,
                       const std::function<void()>& run) {
    QAction* action = menu.addAction(text(source, key));
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, run);
  };
  add("&Undo", QKeySequence::Undo, "edit-undo", document()->isUndoAvailable(), [this] { undo(); });
  add("&Redo", QKeySequence::Redo, "edit-redo", document()->isRedoAvailable(), [this] { redo(); });
  menu.addSeparator();
  add("Cu&t", QKeySequence::Cut, "edit-cut", selection, [this] { Cut(); });
  add("&Copy", QKeySequence::Copy, "edit-copy", selection, [this] { copy(); });
  add("&Paste", QKeySequence::Paste, "edit-paste", true, [this] { Paste(); });
  add("Delete", QKeySequence::UnknownKey, "edit-delete", selection, [this] { DeleteKey(QTextCursor::NextCharacter); });
  menu.addSeparator();
  add("Select All", QKeySequence::SelectAll, "select-all", !document()->isEmpty(), [this] { selectAll(); });
  menu.exec(e->globalPos());
}

}  // namespace platform::qt
