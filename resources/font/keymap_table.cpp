// Prints KeyToTIS for the font generator: one line per keymapped code 32..126, the code
// and its TIS-620 code in hex ("64 A1"). The generator takes the table from here, so the
// font and the converters can never disagree.
#include <cstdio>

#include "convert/tables.h"

int main() {
  for (int k = tis::kFirstKeyCode; k <= tis::kLastKeyCode; ++k)
    std::printf("%02X %02X\n", k, tis::kTables.KeyToTIS(static_cast<std::uint8_t>(k)));
  return std::fflush(stdout) == 0 ? 0 : 1;
}
