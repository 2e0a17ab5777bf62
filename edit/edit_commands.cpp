// SPDX-License-Identifier: MIT
#include "edit/edit_commands.h"

#include <exception>

#include "resources/runtime/messages.h"

namespace tis {

// The text area's own editing on the plain clipboard text: keymapped codes, unconverted.
void EditUndo(Editor& editor) { editor.desktop.textArea.Undo(); }
void EditCut(Editor& editor) { editor.desktop.textArea.Cut(); }
void EditCopy(Editor& editor) { editor.desktop.textArea.Copy(); }
void EditPaste(Editor& editor) { editor.desktop.textArea.Paste(); }

void SelectAll(Editor& editor) {
  platform::TextArea& area = editor.desktop.textArea;
  try {
    area.SetSelection(0, area.Length());
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure, "cannot select all");
    editor.desktop.messages.Warning(text::kTextTooLarge);
  }
}

void ShowAbout(Editor& editor) { editor.desktop.messages.Notice(text::kAboutTitle, text::FormatText(text::kAboutText)); }

}  // namespace tis
