// SPDX-License-Identifier: MIT
// The text area txEditArea: a QPlainTextEdit whose content, as the commands see it, is
// 8-bit codes. Inside the widget each code is held as the character it stands for
// (platform/text_mapping.h), so Qt shapes, wraps and moves over Thai as Thai. Every line
// end, the pair 13, 10, a lone 10 or a lone 13, is a paragraph (block) break; the
// character format of the break's separator records which bytes it stands for, so a
// file with Linux or old Mac line ends reads back byte for byte and every paragraph is
// as short as the text's lines.
#pragma once

#include <QFont>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <functional>
#include <string>

#include "platform/desktop.h"
#include "platform/qt/keyboard.h"

namespace platform::qt {

struct ClipboardRead;

// The format under which plain Copy publishes the exact codes, beside the text.
inline constexpr char kCodesMimeType[] = "application/x-tispad-codes";

// The first local file that dropped data names, as the bytes of its path; empty when it
// names none.
std::string DroppedFile(const QMimeData* data);
// The codes that pasted or dropped data gives: its exact codes when it has them, else
// its text as a plain Paste reads it.
std::string CodesOfDrop(const QMimeData* data);

class TextArea : public QPlainTextEdit, public platform::TextArea {
  Q_OBJECT
 public:
  explicit TextArea(QWidget* parent = nullptr);
  // The area's font: the keymapped font at the editor's size.
  static QFont AreaFont();

  // Runs on every change of the content (OnTextChanged).
  std::function<void()> onChanged;
  // Tells whether a key sequence is a menu shortcut: such keys go to the menu command,
  // not to the area's own handling of the same key.
  std::function<bool(const QKeySequence&)> isMenuShortcut;
  // Runs the menu shortcut or opens the menu whose access key a key sequence is; false
  // when no menu takes it. Asked for the keys that Qt's own matching did not take.
  std::function<bool(const QKeySequence&)> runMenuKey;
  // A file was dropped onto the area; runs once the drop is over.
  std::function<void(const std::string& path)> onFileDropped;
  // What a key press means in the active keyboard layout.
  KeyReader readKey = ReadKey;

  std::string Text() const override;
  void SetText(std::string_view codes) override;
  void ReplaceAllUndoable(std::string_view codes) override;
  std::size_t Length() const override;
  std::size_t SelectionStart() const override;
  std::size_t SelectionLength() const override;
  std::string SelectedText() const override;
  void SetSelection(std::size_t start, std::size_t length) override;
  void Undo() override { undo(); }
  void Cut() override;
  void Copy() override { copy(); }
  // Inserts the clipboard's codes at the cursor; nothing when the clipboard holds no
  // text or its owner does not give it out in time.
  void Paste() override;

  // Codes before widget position `position`.
  std::size_t CodesBefore(int position) const;
  // The widget position of code index `codes` (clamped to the end).
  int PositionOfCode(std::size_t codes) const;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  // Inserts codes at the cursor, each line end as a break that records its bytes.
  void InsertCodes(QTextCursor& cursor, std::string_view codes);
  // Inserts pasted codes in place of the selection, as one undo step.
  void InsertPasted(const std::string& codes);
  // Inserts what a read of the clipboard gave; nothing when it failed or gave no text.
  void InsertRead(const ClipboardRead& read);
  // Runs an edit through `cursor` as one undo step together with the joining of the
  // line ends it brings together where it was.
  template <class Edit>
  void AsOneEdit(QTextCursor& cursor, Edit&& edit);
  // Where a lone 13 now stands directly before a lone 10, between widget positions
  // `from` and `to`, the two become the one line end 13, 10 that their codes are, in
  // the edit under way.
  void JoinLoneLineEnds(int from, int to);
  bool HasLoneEndsToJoin() const;
  // After an edit of Qt's own handling (an input method, a drag moved inside the area).
  void JoinAfterQtEdit(int revisionBefore);
  // Deletes the selection, else from the cursor by `move`, as one undo step.
  void DeleteKey(QTextCursor::MoveOperation move);
  void KeepLayoutOfCursorBlock();
  bool quiet_ = false;  // true while SetText reports its one change itself
  // What the drag under way carried when it entered.
  struct Drag {
    bool urls = false;
    std::string file, codes;
  } drag_;
};

}  // namespace platform::qt
