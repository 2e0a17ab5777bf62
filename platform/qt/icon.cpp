#include "platform/qt/appearance.h"

// Placeholder until the icon lands.
namespace platform::qt {
void SetProgramIcon(QApplication&, QWidget&) {}
}  // namespace platform::qt
