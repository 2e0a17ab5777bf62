#include "files/new_document.h"

#include "files/file_commands.h"
#include "resources/messages.h"

namespace tis {

bool QuerySave(Editor& editor) {
  if (!editor.state().Modified) return false;
  const std::string question =
      std::string(text::kQuerySaveBefore) + editor.state().FileName + text::kQuerySaveAfter;
  switch (editor.desktop.messages.Question(question)) {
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
