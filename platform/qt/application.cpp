// SPDX-License-Identifier: MIT
#include "platform/qt/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace platform::qt {

std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

void KeepNoSettings() {
  // No file can be made below a device: every read finds nothing, every write fails.
  for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
    for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
      QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
}

bool LoadJapaneseTranslation(QApplication& app) {
  auto* translator = new QTranslator(&app);
  if (!translator->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  // Sizes, dates and file types in the file dialog follow the default locale: Japanese
  // too, so that they read as the rest of the program does.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  return true;
}

}  // namespace platform::qt
