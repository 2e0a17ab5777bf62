// SPDX-License-Identifier: MIT
// A scripted desktop for the command tests: queued answers for questions, a queued
// path or cancel for each dialog, an in-memory text area and clipboard, and one log
// of everything the user would see, in order.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/startup.h"
#include "app/window.h"
#include "document/document.h"
#include "platform/desktop.h"

namespace test_support::fake {

// Window, Messages and FileDialog each hold a reference to one Log, so their entries interleave in
// call order and a test can check, say, that a question came before "closed".
struct Log {
  std::vector<std::string> entries;
  void Add(std::string entry) { entries.push_back(std::move(entry)); }
  // Entries that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the entry. With("question: ") therefore
    // skips the "question unanswered" entry, while With("question") picks up both.
    for (const auto& e : entries)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }
};

class Window : public platform::MainWindow {
 public:
  explicit Window(Log& log) : log_(log) {}
  // A span does not own its rows, so they are copied into the vector.
  void SetMenu(std::span<const platform::MenuRow> rows) override { menu.assign(rows.begin(), rows.end()); }
  void SetEvents(platform::WindowEvents* events) override { this->events = events; }
  // Counts every write, even of an unchanged caption, so a test can spot redundant updates.
  void SetCaption(const std::string& caption) override {
    this->caption = caption;
    ++captionWrites;
    log_.Add("caption: " + caption);
  }
  void SetBusyPointer(bool busy) override {
    this->busy = busy;
    log_.Add(busy ? "pointer: busy" : "pointer: default");
  }
  // OnCloseQuery returns true to cancel, while this returns true when the window did close.
  // Without a handler nothing can object and it closes.
  bool RequestClose() override {
    const bool cancel = events && events->OnCloseQuery();
    if (!cancel) {
      closed = true;
      log_.Add("closed");
    }
    return !cancel;
  }
  std::string caption;
  int captionWrites = 0;
  bool busy = false;
  bool closed = false;
  std::vector<platform::MenuRow> menu;
  platform::WindowEvents* events = nullptr;

 private:
  Log& log_;
};

class TextArea : public platform::TextArea {
 public:
  std::string Text() const override { return text; }
  // The failure check comes first, so a throw leaves text, selection and undo as they were. On
  // success the old text cannot be brought back by Undo, unlike with ReplaceAllUndoable.
  void SetText(std::string_view codes) override {
    FailIf(failSetText);
    text = std::string(codes);
    selStart = selLength = 0;
    undoText.reset();
    Changed();
  }
  void ReplaceAllUndoable(std::string_view codes) override {
    FailIf(failSetText);
    undoText = text;
    text = std::string(codes);
    selStart = selLength = 0;
    Changed();
  }
  std::size_t Length() const override { return text.size(); }
  std::size_t SelectionStart() const override { return selStart; }
  std::size_t SelectionLength() const override { return selLength; }
  std::string SelectedText() const override { return text.substr(selStart, selLength); }
  void SetSelection(std::size_t start, std::size_t length) override {
    FailIf(failSetSelection);
    // Testing start first keeps the unsigned subtraction from wrapping, and start + length is
    // never formed, so it cannot overflow. With 5 codes, (3, 2) passes and (3, 3) throws, leaving
    // the old selection.
    if (start > text.size() || length > text.size() - start) throw platform::Failure("selection");
    selStart = start;
    selLength = length;
  }
  // There is one level of undo: the saved text is used up, so a second Undo does nothing and sends
  // no notification.
  void Undo() override {
    if (!undoText) return;
    text = *undoText;
    undoText.reset();
    Changed();
  }
  // With "abcdef" and selection (2, 3), the clipboard gets "cde", the text becomes "abf" and the
  // caret stays at 2. With nothing selected, neither the clipboard nor the undo text is touched.
  void Cut() override {
    if (selLength == 0) return;
    if (plainClipboard) *plainClipboard = SelectedText();
    undoText = text;
    text.erase(selStart, selLength);
    selLength = 0;
    Changed();
  }
  void Copy() override {
    if (selLength != 0 && plainClipboard) *plainClipboard = SelectedText();
  }
  // Without text on the clipboard nothing happens, but an empty string still replaces the
  // selection and counts as a change. Pasting "XY" over (2, 3) in "abcdef" gives "abXYf" with the
  // caret at 4.
  void Paste() override {
    if (!plainClipboard || !*plainClipboard) return;
    undoText = text;
    text.replace(selStart, selLength, **plainClipboard);
    selStart += (*plainClipboard)->size();
    selLength = 0;
    Changed();
  }

  std::string text;
  std::size_t selStart = 0, selLength = 0;
  std::optional<std::string> undoText;
  bool failSetText = false, failSetSelection = false;
  int changes = 0;
  std::function<void()> onChanged;                      // the change notification
  // Points at the optional itself, so that "no text" can be told from empty text. Cut, Copy and
  // Paste go through it directly and are not affected by Clipboard::fail.
  std::optional<std::string>* plainClipboard = nullptr;  // the clipboard's codes

 private:
  void Changed() {
    ++changes;
    if (onChanged) onChanged();
  }
  static void FailIf(bool fail) {
    if (fail) throw platform::Failure("text area");
  }
};

class Messages : public platform::Messages {
 public:
  explicit Messages(Log& log) : log_(log) {}
  void Warning(const std::string& text) override { log_.Add("warning: " + text); }
  platform::Answer Question(const std::string& text) override {
    log_.Add("question: " + text);
    // A question the test did not script is answered with Cancel and leaves its own entry, so it
    // shows in the log.
    if (answers.empty()) {
      log_.Add("question unanswered");
      return platform::Answer::Cancel;
    }
    const auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void Notice(const std::string& title, const std::string& text) override {
    log_.Add("notice: " + title + "|" + text);
  }
  std::deque<platform::Answer> answers;

 private:
  Log& log_;
};

class FileDialog : public platform::FileDialog {
 public:
  explicit FileDialog(Log& log) : log_(log) {}
  void SetTitle(const std::string& t) override { title = t; }
  void SetFlags(unsigned f) override { flags = f; }
  void SetFileName(const std::string& path) override { fileName = path; }
  std::string FileName() const override { return fileName; }
  // The entry is logged before a choice is taken, so it shows the name the dialog started with. An
  // empty queue cancels just like a queued nullopt, and a cancel keeps fileName.
  void Show(platform::DialogForm form) override {
    log_.Add(std::string(form == platform::DialogForm::Open ? "dialog open: " : "dialog save: ") +
             title + "|" + fileName);
    if (choices.empty()) throw platform::Cancelled();
    const auto choice = choices.front();
    choices.pop_front();
    if (!choice) throw platform::Cancelled();
    fileName = *choice;
  }
  std::string title;
  unsigned flags = 0;
  std::string fileName;
  // Each use takes the next entry: a chosen path, or nullopt to cancel.
  std::deque<std::optional<std::string>> choices;

 private:
  Log& log_;
};

class Clipboard : public platform::Clipboard {
 public:
  // No text reads as an empty string here; only the text field tells the two apart.
  std::string Text() const override {
    if (fail) throw platform::Failure("clipboard");
    return text.value_or(std::string());
  }
  void SetTISText(std::string_view codes) override {
    if (fail) throw platform::Failure("clipboard");
    text = std::string(codes);
  }
  std::optional<std::string> text;  // nullopt: no text on the clipboard
  bool fail = false;
};

// Puts the document in the state a load of `path` leaves, with DataLost as `dataLost`.
inline void Load(tis::Editor& editor, const std::string& path, bool dataLost) {
  // The flag holds dataLost only while Loaded runs, then is cleared so that it does not carry over
  // into the test's next step.
  editor.unconvertible() = dataLost;
  editor.Loaded(path);
  editor.unconvertible() = false;
}

// The reports of trapped failures, in order, apart from the log of what the user sees.
class Diagnostics : public platform::Diagnostics {
 public:
  void Report(const std::string& text) override { reports.push_back(text); }
  std::vector<std::string> reports;
};

// The whole fake desktop with an editor on it, wired as the real program wires it.
struct Desktop {
  // The callback and plainClipboard hold addresses inside this object, so it must stay where it
  // was built. The window's events pointer is looked up at each change, so a handler set later is
  // still reached.
  Desktop() {
    textArea.onChanged = [this] {
      if (window.events) window.events->OnTextChanged();
    };
    textArea.plainClipboard = &clipboard.text;
  }
  // Members are built in this order and destroyed in reverse: log comes before the fakes that
  // refer to it, the fakes before desktop, and desktop before editor and handlers. Reordering them
  // would pass references to objects not yet built.
  Log log;
  Window window{log};
  TextArea textArea;
  Messages messages{log};
  FileDialog dialog{log};
  Clipboard clipboard;
  Diagnostics diagnostics;
  platform::Desktop desktop{window, textArea, messages, dialog, clipboard, diagnostics};
  tis::Editor editor{desktop};
  tis::WindowHandlers handlers{window, editor};

  const tis::DocumentState& state() const { return editor.state(); }
};

}  // namespace test_support::fake
