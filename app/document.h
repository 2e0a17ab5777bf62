// The one document: the facts about it, the caption derived from them, the question
// whether to save changes, and the New command.
#pragma once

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

// The editor: the desktop it talks to and the state it owns. Every command is a free
// function on it. It also serves as the converters' observer: progress goes to the
// caption and the warning to a message box.
class Editor : public ConversionObserver {
 public:
  explicit Editor(platform::Desktop& desktop) : desktop(desktop) {}

  platform::Desktop& desktop;
  DocumentState state;

  void ShowProgress(ConversionStage stage, std::size_t percent) override;
  void WarnUnconvertible() override;
};

// True when the document has no file name: the first character of FileName is "(".
bool IsUntitled(const DocumentState& state);

// The part of `path` after its last "/"; the whole path when it holds none.
std::string GetFileTitle(std::string_view path);

// Caption := AppTitle + " - " + GetFileTitle(FileName).
void UpdateCaption(Editor& editor);

// Asks whether to save a modified document. Returns true when the pending action must
// be abandoned: on Cancel, and on Yes when Save As did not save.
bool QuerySave(Editor& editor);

// File > New: after QuerySave, an empty untitled document that is not modified.
void NewDocument(Editor& editor);

// The text area's change notification.
void OnTextChanged(Editor& editor);

}  // namespace tis
