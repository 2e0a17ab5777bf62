#include "edit/edit_commands.h"

// Placeholder bodies until the edit commands land.
namespace tis {
void EditUndo(Editor& editor) { editor.desktop.textArea.Undo(); }
void EditCut(Editor& editor) { editor.desktop.textArea.Cut(); }
void EditCopy(Editor& editor) { editor.desktop.textArea.Copy(); }
void EditPaste(Editor& editor) { editor.desktop.textArea.Paste(); }
void SelectAll(Editor& editor) { editor.desktop.textArea.SetSelection(0, editor.desktop.textArea.Length()); }
void ShowAbout(Editor&) {}
}  // namespace tis
