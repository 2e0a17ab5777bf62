// SPDX-License-Identifier: MIT
#include "platform/qt/file_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <functional>

#include <dirent.h>
#include <sys/stat.h>

#include "platform/files.h"
#include "platform/qt/file_columns.h"
#include "platform/qt/qt_text.h"
#include "resources/runtime/messages.h"

namespace platform::qt {

namespace {

// Qt holds names as Unicode text, so a name whose bytes are not UTF-8 comes back from
// the dialog with replacement characters, naming another file. The name offered is
// given back as it was when it was taken unchanged; otherwise each part of the path
// that names nothing as encoded takes the bytes of the one entry of its folder that
// shows as the same text.
std::string RealPath(const QString& chosen, const std::string& offered) {
  std::string encoded = ToPath(chosen);
  if (!chosen.contains(QChar::ReplacementCharacter) || NameExists(encoded)) return encoded;
  if (!offered.empty() && FromPath(offered) == chosen) return offered;
  const QStringList parts = chosen.split('/');
  std::string path = ToPath(parts.first());
  for (qsizetype i = 1; i < parts.size(); ++i) {
    const std::string folder = path.empty() ? "/" : path;
    std::string part = ToPath(parts[i]);
    if (parts[i].contains(QChar::ReplacementCharacter) && !NameExists(path + "/" + part)) {
      if (DIR* entries = ::opendir(folder.c_str())) {
        int matches = 0;
        std::string match;
        while (const dirent* e = ::readdir(entries)) {
          if (FromPath(e->d_name) == parts[i]) {
            match = e->d_name;
            ++matches;
          }
        }
        ::closedir(entries);
        if (matches == 1) part = match;
      }
    }
    path += "/" + part;
  }
  return path;
}

// Qt's dialog, which asks its owner before it accepts a choice.
class CheckedDialog : public QFileDialog {
 public:
  CheckedDialog(QWidget* parent, std::function<bool()> check) : QFileDialog(parent), check_(std::move(check)) {}
  void accept() override {
    if (check_()) QFileDialog::accept();
  }

 private:
  std::function<bool()> check_;
};

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

FileDialog::FileDialog(QWidget* parent) : parent_(parent) {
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
}

FileDialog::~FileDialog() = default;

QFileDialog& FileDialog::dialog() {
  // The Qt dialog is made for each use: making it costs start-up time, and what a
  // use leaves for the next (the file name and the folder) is kept here, not in it.
  if (dialog_) return *dialog_;
  dialog_ = std::make_unique<CheckedDialog>(parent_, [this] { return CheckSaveChoice(); });
  dialog_->setObjectName("CMDialog1");
  // Qt's own dialog: the same on every desktop, and translated with Qt.
  dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog_->setNameFilters(descriptions_);
  // The dialog takes the patterns from the descriptions; put the real ones in place
  // once it has done so.
  QObject::connect(dialog_.get(), &QFileDialog::filterSelected, dialog_.get(), [this](const QString& filter) {
    const int index = int(descriptions_.indexOf(filter));
    QTimer::singleShot(0, dialog_.get(), [this, index] { ApplyPatterns(index); });
  });
  KeepTypedNameOnFilterChange();
  dialog_->setProxyModel(new LocaleFileColumns(dialog_.get()));
  GrowColumnsToContents();
  return *dialog_;
}

void FileDialog::GrowColumnsToContents() {
  // Qt gives the size, type and date columns the width of short English samples, so
  // that dates and types show cut short ("20 Dec...:40:23"). Each of them grows to its
  // contents whenever a folder has been listed; none is ever made narrower.
  auto* model = dialog_->findChild<QFileSystemModel*>();
  auto* tree = dialog_->findChild<QTreeView*>("treeView");
  if (!model || !tree) return;
  QObject::connect(model, &QFileSystemModel::directoryLoaded, tree, [tree] {
    QHeaderView* header = tree->header();
    QList<int> before;
    for (int column = 0; column < header->count(); ++column) before << header->sectionSize(column);
    header->resizeSections(QHeaderView::ResizeToContents);
    header->resizeSection(0, before.value(0));  // the names keep the width they had
    for (int column = 1; column < header->count(); ++column)
      header->resizeSection(column, std::max(before[column], header->sectionSize(column)));
    // Widen the dialog, within its screen, rather than hide the dates behind a scroll bar.
    QWidget* window = tree->window();
    const int excess = header->length() - tree->viewport()->width();
    const QScreen* screen = window->screen();
    if (excess > 0 && screen) {
      const QRect room = screen->availableGeometry();
      const int width = std::min(window->width() + excess, room.width());
      window->resize(width, window->height());
      if (window->frameGeometry().right() > room.right())
        window->move(std::max(room.left(), room.right() - window->frameGeometry().width()), window->y());
    }
  });
}

void FileDialog::KeepTypedNameOnFilterChange() {
  auto* combo = dialog_->findChild<QComboBox*>("fileTypeCombo");
  auto* edit = dialog_->findChild<QLineEdit*>("fileNameEdit");
  if (!combo || !edit) return;
  // In its Save form, Qt's dialog puts the pattern's extension on the name typed so
  // far when the user picks another file type, so "memo.txt" would become "memo.*"
  // under the all-files entry. The file type only filters the list; the name stays
  // as typed. Where the dialog's own handling cannot be taken over, it is left alone.
  if (!QObject::disconnect(combo, &QComboBox::activated, dialog_.get(), nullptr)) return;
  QObject::connect(combo, &QComboBox::activated, dialog_.get(), [this, combo, edit](int index) {
    const QString typed = edit->text();
    dialog_->selectNameFilter(combo->itemText(index));
    if (edit->text() != typed) edit->setText(typed);
  });
}

void FileDialog::ApplyPatterns(int index) {
  if (index < 0 || index >= patterns_.size()) return;
  if (auto* model = dialog().findChild<QFileSystemModel*>()) {
    // Name patterns match in any letter case, as "*.TXT" must match "a.txt".
    model->setFilter(model->filter() & ~QDir::CaseSensitive);
    model->setNameFilters(patterns_[index]);
  }
}

bool FileDialog::CheckSaveChoice() {
  QFileDialog& qd = *dialog_;
  const QStringList files = qd.selectedFiles();
  // A folder typed as the name is opened by the dialog itself.
  if (qd.acceptMode() != QFileDialog::AcceptSave || files.isEmpty() || QFileInfo(files.first()).isDir()) return true;
  // The checks are made on the name that will really be written, blanks dropped.
  const std::string path = NormalisePath(RealPath(files.first(), fileName_));
  if (IsFolder(path)) {
    qd.setDirectory(FromPath(path));
    if (auto* edit = qd.findChild<QLineEdit*>("fileNameEdit")) edit->clear();
    return false;
  }
  if ((flags_ & kPathMustExist) && !IsFolder(FolderOf(path))) {
    // Qt's own words, in the language of its loaded translation.
    QMessageBox::warning(&qd, qd.windowTitle(),
                         QFileDialog::tr("%1\nDirectory not found.\nPlease verify the correct directory name was given.")
                             .arg(FromPath(FolderOf(path))));
    return false;
  }
  if ((flags_ & kOverwritePrompt) && NameExists(path)) {
    const QString name = FromPath(path.substr(path.rfind('/') + 1));
    return QMessageBox::warning(&qd, qd.windowTitle(),
                                QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(name),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
  }
  return true;
}

void FileDialog::SetFileName(const std::string& path) { fileName_ = path; }

void FileDialog::Show(DialogForm form) {
  QFileDialog& qd = dialog();
  qd.setWindowTitle(FromUtf8(title_));
  if (form == DialogForm::Open) {
    qd.setAcceptMode(QFileDialog::AcceptOpen);
    qd.setFileMode((flags_ & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  } else {
    qd.setAcceptMode(QFileDialog::AcceptSave);
    qd.setFileMode(QFileDialog::AnyFile);
  }
  // The overwrite question is CheckSaveChoice's, asked for the name that is written.
  qd.setOption(QFileDialog::DontConfirmOverwrite, true);
  qd.setOption(QFileDialog::ReadOnly, false);
  qd.selectNameFilter(descriptions_.value(0));
  ApplyPatterns(0);
  if (!folder_.isEmpty()) qd.setDirectory(folder_);
  const QString name = FromPath(fileName_);
  if (name.isEmpty()) {
    // selectFile ignores the empty name: the name field would keep the last one.
    if (auto* edit = qd.findChild<QLineEdit*>("fileNameEdit")) edit->clear();
  } else {
    qd.selectFile(name);
  }
  const bool chosen = qd.exec() == QDialog::Accepted;
  // A file name typed and accepted with Enter can leave the name completion's list on
  // the screen, holding the keyboard after the dialog has gone.
  for (QCompleter* completer : qd.findChildren<QCompleter*>())
    if (completer->popup()) completer->popup()->hide();
  const QStringList files = qd.selectedFiles();
  folder_ = qd.directory().absolutePath();
  // The dialog goes with its use: its file system model watches the folder it showed
  // and every folder above it, and would read a busy folder again on each change there
  // for as long as it lived.
  dialog_.reset();
  if (!chosen || files.isEmpty()) throw Cancelled();
  fileName_ = RealPath(files.first(), fileName_);
}

}  // namespace platform::qt
