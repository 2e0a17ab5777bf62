#include "platform/qt/appearance.h"

// Placeholder bodies until the font and the icon land.
namespace platform::qt {
bool RegisterKeymappedFont() { return false; }
void SetProgramIcon(QApplication&, QWidget&) {}
}  // namespace platform::qt
