#include "edit/clipboard_commands.h"

// Placeholder bodies until the clipboard commands land.
namespace tis {
void CopyAsTIS(Editor&) {}
void PasteTIS(Editor&) {}
}  // namespace tis
