// SPDX-License-Identifier: MIT
// Writes the compiled-in icon as a PNG file, the form desktops read from the icon theme.
// Usage: tispad_icon_png OUTPUT.png. Returns 0 on success, 1 when the file cannot be written.
#include <QImage>
#include <cstdio>

#include "resources/runtime/tispad.xpm"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 1;
  }
  const QImage icon(tispad_xpm);
  if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
