// SPDX-License-Identifier: MIT
// What the commands need of the desktop, as small interfaces in plain C++ types.
// The Qt implementation lives in platform/qt/; the command tests use a scripted fake.
//
// Texts: every text the commands exchange with these interfaces is a byte string.
// Document and clipboard content is 8-bit codes, one char per code. Captions,
// messages and paths are UTF-8 where they are text, but a path is kept as the bytes
// the system gave, and an implementation decodes it only to show it.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/menu.h"

namespace platform {

// Any failure of a platform service. A command traps it around its own statements and
// turns it into the one message that command owns.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file dialog closed without a choice.
class Cancelled : public Failure {
 public:
  Cancelled() : Failure("dialog cancelled") {}
};

// One step of reading or writing a file failed: what() is "<step>: <system's reason>",
// such as "cannot write: Permission denied"; error() is the errno value.
class FileError : public Failure {
 public:
  FileError(const std::string& step, int error) : Failure(step + ": " + std::strerror(error)), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// The answer to a question box; closing the box counts as Cancel.
enum class Answer { Yes, No, Cancel };

// What the main window reports, each event to one handler.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // A menu entry was chosen: by the mouse, its access key or its shortcut.
  virtual void OnCommand(Command command) = 0;
  // Every close of the window asks this first: its close button, Exit, the desktop
  // session's end. Returns true to keep the window open.
  virtual bool OnCloseQuery() = 0;
  // The text area's content changed, whoever changed it.
  virtual void OnTextChanged() = 0;
  // A file was dropped onto the window; reported once the drop is over.
  virtual void OnFileDropped(const std::string& path) = 0;
};

class MainWindow {
 public:
  virtual ~MainWindow() = default;
  // Builds the menu bar from `rows`, in their order.
  virtual void SetMenu(std::span<const MenuRow> rows) = 0;
  // Where the window reports its events from now on; nullptr: nowhere.
  virtual void SetEvents(WindowEvents* events) = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  // The busy (hourglass) pointer while true, the default pointer while false.
  virtual void SetBusyPointer(bool busy) = 0;
  // Asks the window to close, exactly as its own close button does; the close query
  // decides. Returns true when the window closed.
  virtual bool RequestClose() = 0;
};

// The text area. Its content as seen here is 8-bit codes; a line break is 13, 10.
// Positions and lengths count codes. Every change of the content reports itself
// through the desktop's text-changed notification, which runs OnTextChanged.
class TextArea {
 public:
  virtual ~TextArea() = default;
  virtual std::string Text() const = 0;
  // Replaces the whole content in one assignment (undo history starts afresh).
  virtual void SetText(std::string_view codes) = 0;
  // Replaces the whole content as one edit that Undo can take back.
  virtual void ReplaceAllUndoable(std::string_view codes) = 0;
  virtual std::size_t Length() const = 0;
  virtual std::size_t SelectionStart() const = 0;
  virtual std::size_t SelectionLength() const = 0;
  virtual std::string SelectedText() const = 0;
  // Throws Failure when the range cannot be selected.
  virtual void SetSelection(std::size_t start, std::size_t length) = 0;
  // The area's own editing, on the plain clipboard text (keymapped codes, unconverted).
  virtual void Undo() = 0;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  virtual void Paste() = 0;
};

// Modal message boxes over the main window. Warning and Question are titled AppTitle.
class Messages {
 public:
  virtual ~Messages() = default;
  // Exclamation icon, one OK button.
  virtual void Warning(const std::string& text) = 0;
  // Exclamation icon, Yes, No and Cancel.
  virtual Answer Question(const std::string& text) = 0;
  // No icon, one OK button, its own title.
  virtual void Notice(const std::string& title, const std::string& text) = 0;
};

// Dialog flags, with the values the file commands name; a dialog takes their sum.
inline constexpr unsigned kOverwritePrompt = 0x2;
inline constexpr unsigned kHideReadOnly = 0x4;
inline constexpr unsigned kPathMustExist = 0x800;
inline constexpr unsigned kFileMustExist = 0x1000;

enum class DialogForm { Open, SaveAs };

// The one file dialog object of the run. What a use leaves in it, above all the file
// name, is still there at the next use.
class FileDialog {
 public:
  virtual ~FileDialog() = default;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetFlags(unsigned flags) = 0;
  virtual void SetFileName(const std::string& path) = 0;
  virtual std::string FileName() const = 0;
  // Shows the dialog modally; on a choice, FileName() is the chosen path.
  // Throws Cancelled when the user cancels, Failure when it cannot be shown.
  virtual void Show(DialogForm form) = 0;
};

// The clipboard's text as 8-bit codes, converted as a Thai-locale desktop converts
// between its Unicode text and 8-bit text.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // The empty text when the clipboard holds no text. Throws Failure.
  virtual std::string Text() const = 0;
  // Replaces the clipboard's content with TIS-620 text. Throws Failure.
  virtual void SetTISText(std::string_view codes) = 0;
};

// Where the text of a failure goes that the user sees only as a command's fixed message,
// or not at all, so that it can still be diagnosed.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Report(const std::string& text) = 0;
};

// The desktop as a whole, as the commands reach it.
struct Desktop {
  MainWindow& window;
  TextArea& textArea;
  Messages& messages;
  FileDialog& dialog;
  Clipboard& clipboard;
  Diagnostics& diagnostics;
};

}  // namespace platform
