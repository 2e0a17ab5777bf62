// SPDX-License-Identifier: MIT
#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QStringList>

#include "platform/qt/appearance.h"

namespace platform::qt {
namespace {

constexpr char kKeymappedFamily[] = "Thai Keymapped Naro";
constexpr char kKeymappedFontFile[] = "ThaiKeymappedNaro.ttf";
// The font of the menu bar and its menus (fonts-ipafont-gothic), under the name that
// fontconfig gives it: its Japanese name in a Japanese locale.
constexpr const char* kMenuFamily[] = {"IPAGothic", "IPAゴシック"};

// Where the bundled font lies: beside the binary in the build tree, and in the install
// tree's share/fonts, which the user's other programs read too.
QStringList BundledFontPaths() {
  const QString bin = QCoreApplication::applicationDirPath();
  const QString file = QString::fromLatin1(kKeymappedFontFile);
  return {bin + "/fonts/" + file, bin + "/../share/fonts/truetype/tispad/" + file};
}

}  // namespace

bool RegisterKeymappedFont() {
  const QString family = QString::fromLatin1(kKeymappedFamily);
  // The installed families, not hasFamily: that also asks fontconfig for aliases of a
  // missing name, which cost a tenth of the start-up.
  if (QFontDatabase::families().contains(family)) return true;
  for (const QString& path : BundledFontPaths()) {
    if (!QFile::exists(path)) continue;
    const int id = QFontDatabase::addApplicationFont(path);
    if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family)) return true;
  }
  return false;
}

void NameMenuFont() {
  // The default family has no Japanese: the menu captions, laid out at start-up, would
  // make fontconfig search every font for a fallback. The family that draws Japanese
  // (and Latin), named exactly, needs no search.
  const QStringList installed = QFontDatabase::families();
  for (const char* name : kMenuFamily) {
    const QString family = QString::fromUtf8(name);
    if (!installed.contains(family)) continue;
    QFont font = QApplication::font("QMenuBar");
    font.setFamilies({family});
    // Unhinted: hinting would first have FreeType's auto-hinter measure the face,
    // loading some 90 reference glyphs from all over its 6 MB and walking its whole
    // character map, which costs start-up more memory (1.5 MB of the file's pages) and
    // time than drawing the captions does.
    font.setHintingPreference(QFont::PreferNoHinting);
    // Taken by each menu when it is polished, before it is first laid out.
    QApplication::setFont(font, "QMenuBar");
    QApplication::setFont(font, "QMenu");
    return;
  }
}

}  // namespace platform::qt
