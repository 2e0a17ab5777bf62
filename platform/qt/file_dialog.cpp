#include "platform/qt/file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include "platform/qt/qt_text.h"
#include "resources/messages.h"

namespace platform::qt {

FileDialog::FileDialog(QWidget* parent) : dialog_(parent) {
  dialog_.setObjectName("CMDialog1");
  // Qt's own dialog: the same on every desktop, and translated with Qt.
  dialog_.setOption(QFileDialog::DontUseNativeDialog, true);
  // The filter list "description|pattern|...|", fixed for the whole run.
  const QStringList parts = FromUtf8(tis::text::kFileFilter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    descriptions_ << parts[i];
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    // "*.*" means every file here, names without a dot included.
    for (auto& p : patterns)
      if (p == "*.*") p = "*";
    patterns_ << patterns;
  }
  dialog_.setNameFilters(descriptions_);
  // The dialog takes the patterns from the descriptions; put the real ones in place
  // once it has done so.
  QObject::connect(&dialog_, &QFileDialog::filterSelected, &dialog_, [this](const QString& filter) {
    const int index = int(descriptions_.indexOf(filter));
    QTimer::singleShot(0, &dialog_, [this, index] { ApplyPatterns(index); });
  });
}

void FileDialog::ApplyPatterns(int index) {
  if (index < 0 || index >= patterns_.size()) return;
  if (auto* model = dialog_.findChild<QFileSystemModel*>()) {
    // Name patterns match in any letter case, as "*.TXT" must match "a.txt".
    model->setFilter(model->filter() & ~QDir::CaseSensitive);
    model->setNameFilters(patterns_[index]);
  }
}

void FileDialog::SetFileName(const std::string& path) { fileName_ = path; }

void FileDialog::Show(DialogForm form) {
  dialog_.setWindowTitle(FromUtf8(title_));
  if (form == DialogForm::Open) {
    dialog_.setAcceptMode(QFileDialog::AcceptOpen);
    dialog_.setFileMode((flags_ & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  } else {
    dialog_.setAcceptMode(QFileDialog::AcceptSave);
    dialog_.setFileMode(QFileDialog::AnyFile);
  }
  dialog_.setOption(QFileDialog::DontConfirmOverwrite, !(flags_ & kOverwritePrompt));
  dialog_.setOption(QFileDialog::ReadOnly, false);
  dialog_.selectNameFilter(descriptions_.value(0));
  ApplyPatterns(0);
  const QString name = FromPath(fileName_);
  if (name.isEmpty()) {
    // selectFile ignores the empty name: the name field would keep the last one.
    if (auto* edit = dialog_.findChild<QLineEdit*>("fileNameEdit")) edit->clear();
  } else {
    dialog_.selectFile(name);
  }
  const bool chosen = dialog_.exec() == QDialog::Accepted;
  // A file name typed and accepted with Enter can leave the name completion's list on
  // the screen, holding the keyboard after the dialog has gone.
  for (QCompleter* completer : dialog_.findChildren<QCompleter*>())
    if (completer->popup()) completer->popup()->hide();
  const QStringList files = dialog_.selectedFiles();
  if (!chosen || files.isEmpty()) throw Cancelled();
  fileName_ = ToPath(files.first());
}

}  // namespace platform::qt
