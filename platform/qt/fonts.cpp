#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include "platform/qt/appearance.h"

namespace platform::qt {
namespace {

constexpr char kKeymappedFamily[] = "Thai Keymapped Naro";
constexpr char kKeymappedFontFile[] = "ThaiKeymappedNaro.ttf";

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
  if (!QFontDatabase::hasFamily(family)) {
    for (const QString& path : BundledFontPaths()) {
      if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) break;
    }
  }
  // What the text area will really get: a missing family is silently replaced.
  return QFontInfo(QFont(family)).family() == family;
}

}  // namespace platform::qt
