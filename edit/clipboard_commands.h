// SPDX-License-Identifier: MIT
// Copy as TIS and Paste TIS: the clipboard in TIS-620 instead of keymapped codes.
#pragma once

#include "document/document.h"

namespace tis {

void CopyAsTIS(Editor& editor);
void PasteTIS(Editor& editor);

}  // namespace tis
