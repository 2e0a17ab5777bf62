// SPDX-License-Identifier: MIT
// The file dialog's size, type and date columns in the program's own language.
#pragma once

#include <QIdentityProxyModel>

namespace platform::qt {

// Qt's file list writes sizes and dates in the system's locale, whatever the program
// speaks, and leaves the type of a folder untranslated. This view of it writes both in
// the default locale (Japanese, see LoadJapaneseTranslation) and names folders in it.
class LocaleFileColumns : public QIdentityProxyModel {
  Q_OBJECT
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

}  // namespace platform::qt
