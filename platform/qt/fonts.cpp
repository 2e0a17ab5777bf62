#include "platform/qt/appearance.h"

// Placeholder until the bundled font lands.
namespace platform::qt {
bool RegisterKeymappedFont() { return false; }
}  // namespace platform::qt
