// SPDX-License-Identifier: MIT
// The one document: the facts about it, the named changes that are the only writers of
// those facts, the caption derived from them, and the editor object through which every
// command reaches the desktop and the document.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "convert/converters.h"
#include "platform/desktop.h"

namespace tis {

// One record for the whole run. The text itself is held by the text area only.
struct DocumentState {
  // Full path the document was loaded from or saved to, as obtained (bytes), or the
  // untitled marker "(無題)".
  std::string FileName;
  // The text area content changed since the document was created, loaded or saved.
  bool Modified = false;
  // Loaded from a file with codes that had no keymapped counterpart: writing it back
  // over that file would lose data.
  bool DataLost = false;
  // The most recent conversion met a code without a counterpart.
  bool Unconvertible = false;
};

// The editor: the desktop it talks to and the document state it owns. Every command is
// a free function on it. It also serves as the converters' observer: progress goes to
// the caption and the warning to a message box.
class Editor : public ConversionObserver {
 public:
  explicit Editor(platform::Desktop& desktop) : desktop(desktop) {}

  platform::Desktop& desktop;

  // The document's facts. FileName, Modified and DataLost change only through the named
  // changes below; Unconvertible only through the converters, which are handed it.
  const DocumentState& state() const { return state_; }
  bool& unconvertible() { return state_.Unconvertible; }

  // The named changes, one for each event in the life of the document:
  // New: the document is untitled, not modified, and has lost nothing.
  void MadeUntitled();
  // The text area's content changed, whoever changed it.
  void TextChanged();
  // A file was loaded from `path`: it names the document, which has lost data exactly
  // when the load's conversion met codes without counterpart. Modified is left as the
  // load's change of the text area set it.
  void Loaded(const std::string& path);
  // A file was refused (too large, no Thai in it): nothing of it was loaded, and so
  // nothing of it can be lost.
  void LoadRefused();
  // A load, or the failure of one, replaced the content: it counts as unmodified.
  void LoadSettled();
  // The document was written to `path`: that names it, with nothing unsaved or lost.
  void Saved(const std::string& path);
  // The document takes the name `path` (the command line's) before anything is loaded.
  void Named(const std::string& path);

  void ShowProgress(ConversionStage stage, std::size_t percent) override;
  void WarnUnconvertible() override;

 private:
  DocumentState state_;
};

// True when the document has no file name: the first character of FileName is "(".
bool IsUntitled(const DocumentState& state);

// The part of `path` after its last "/"; the whole path when it holds none.
std::string GetFileTitle(std::string_view path);

// Caption := AppTitle + " - " + GetFileTitle(FileName).
void UpdateCaption(Editor& editor);

// The text area's change notification.
void OnTextChanged(Editor& editor);

// Hands the text of a failure that a command trapped to the desktop's diagnostics, so
// that a failure the user sees as a fixed message, or not at all, can still be told:
// "<context>: <reason>" ("cannot write /home/a.txt: No space left on device", a
// FileError giving the system's reason alone), or the failure's own text when there is
// no context. A cancelled dialog is no failure: nothing is said.
void ReportFailure(Editor& editor, const std::exception& failure, const std::string& context = {}) noexcept;

}  // namespace tis
