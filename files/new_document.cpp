// SPDX-License-Identifier: MIT
#include "files/new_document.h"

#include "files/file_commands.h"
#include "resources/runtime/messages.h"

namespace tis {

bool QuerySave(Editor& editor) {
  if (!editor.state().Modified) return false;
  switch (editor.desktop.messages.Question(text::FormatText(text::kQuerySave, editor.state().FileName))) {
    case platform::Answer::Yes:
      SaveDocumentAs(editor);
      // Save As clears Modified only after a successful write.
      return editor.state().Modified;
    case platform::Answer::No:
      return false;
    case platform::Answer::Cancel:
      break;
  }
  return true;
}

void NewDocument(Editor& editor) {
  if (QuerySave(editor)) return;
  // Emptying the text area reports a change, which the new document does not count.
  editor.desktop.textArea.SetText({});
  editor.MadeUntitled();
  UpdateCaption(editor);
}

}  // namespace tis
