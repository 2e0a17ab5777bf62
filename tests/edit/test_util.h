// Helpers shared by the edit tests.
#pragma once

#include "support/hex.h"

namespace edit_test {

using test_support::Hex;

}  // namespace edit_test
