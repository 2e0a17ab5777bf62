/*
 * Keeps the document's name and modified flag in step with the window caption and the text area.
 * Changes set Modified, QuerySave reads it before text is discarded, and NewDocument clears it
 * last. Callers must stop when QuerySave returns true.
 */
#include "app/document.h"

#include "files/file_commands.h"
#include "resources/messages.h"

namespace tis {

// The progress caption: the stage's label, one space, the percentage, "%".
void Editor::ShowProgress(ConversionStage stage, std::size_t percent) {
  // The whole caption is replaced, file name included; UpdateCaption builds the normal one again.
  std::string caption = stage == ConversionStage::CheckingClipboard ? text::kCheckingClipboardLabel
                                                                    : text::kConvertingLabel;
  caption += ' ';
  caption += std::to_string(percent);
  caption += '%';
  desktop.window.SetCaption(caption);
}

void Editor::WarnUnconvertible() { desktop.messages.Warning(text::kUnconvertible); }

bool IsUntitled(const DocumentState& state) {
  // An absolute path starts with "/", so it cannot pass for the marker. An empty name counts as
  // titled.
  return !state.FileName.empty() && state.FileName.front() == '(';
}

std::string GetFileTitle(std::string_view path) {
  const auto slash = path.rfind('/');
  // "/a/b.txt" has its last slash at 2 and gives "b.txt"; a path ending in "/" gives an empty
  // title.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void UpdateCaption(Editor& editor) {
  editor.desktop.window.SetCaption(std::string(text::kAppTitle) + text::kCaptionSeparator +
                                   GetFileTitle(editor.state.FileName));
}

bool QuerySave(Editor& editor) {
  if (!editor.state.Modified) return false;
  const std::string question =
      std::string(text::kQuerySaveBefore) + editor.state.FileName + text::kQuerySaveAfter;
  switch (editor.desktop.messages.Question(question)) {
    case platform::Answer::Yes:
      // Yes leads to Save As even when the document already has a file.
      SaveDocumentAs(editor);
      // Save As clears Modified only after a successful write.
      return editor.state.Modified;
    case platform::Answer::No:
      return false;
    case platform::Answer::Cancel:
      break;
  }
  return true;
}

void NewDocument(Editor& editor) {
  if (QuerySave(editor)) return;
  editor.desktop.textArea.SetText({});
  editor.state.FileName = text::kUntitled;
  UpdateCaption(editor);
  // Emptying the text area reported a change.
  editor.state.Modified = false;
  editor.state.DataLost = false;
}

// Text set by the program counts too, so code that replaces it must clear Modified afterwards.
void OnTextChanged(Editor& editor) { editor.state.Modified = true; }

}  // namespace tis
