#include "files/file_commands.h"

#include "resources/messages.h"

// Placeholder bodies until the file commands land.
namespace tis {
void OpenDocument(Editor&) {}
void SaveDocument(Editor&) {}
void SaveDocumentAs(Editor& editor) {
  try {
    editor.desktop.dialog.SetTitle(text::kSaveAsTitle);
    editor.desktop.dialog.SetFileName(IsUntitled(editor.state) ? std::string() : editor.state.FileName);
    editor.desktop.dialog.Show(platform::DialogForm::SaveAs);
  } catch (const platform::Failure&) {
  }
}
void OpenCommandLineFile(Editor&, std::string_view) {}
std::string NormalisePath(std::string_view path) { return std::string(path); }
}  // namespace tis
