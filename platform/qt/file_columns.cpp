// SPDX-License-Identifier: MIT
#include "platform/qt/file_columns.h"

#include <QFileSystemModel>
#include <QLocale>

#include "platform/qt/qt_text.h"
#include "resources/runtime/messages.h"

namespace platform::qt {

QVariant LocaleFileColumns::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (!files || role != Qt::DisplayRole || index.column() < 1 || index.column() > 3)
    return QIdentityProxyModel::data(index, role);
  const QModelIndex source = mapToSource(index);
  const QLocale locale;
  switch (index.column()) {
    case 1:  // size; folders have none
      return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
    case 2:  // type: files by their MIME type's comment, already in the default locale
      return files->isDir(source) ? FromUtf8(tis::text::kFolderType) : QIdentityProxyModel::data(index, role);
    default:  // date
      return locale.toString(files->lastModified(source), QLocale::ShortFormat);
  }
}

}  // namespace platform::qt
