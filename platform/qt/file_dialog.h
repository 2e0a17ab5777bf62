// SPDX-License-Identifier: MIT
// The file dialog object CMDialog1: one Qt file dialog for the whole run, which keeps
// what one use leaves in it for the next.
#pragma once

#include <QFileDialog>
#include <QStringList>
#include <memory>

#include "platform/desktop.h"

namespace platform::qt {

class FileDialog : public platform::FileDialog {
 public:
  explicit FileDialog(QWidget* parent);
  ~FileDialog() override;

  void SetTitle(const std::string& title) override { title_ = title; }
  void SetFlags(unsigned flags) override { flags_ = flags; }
  void SetFileName(const std::string& path) override;
  std::string FileName() const override { return fileName_; }
  void Show(DialogForm form) override;

  // The Qt dialog of the use under way, made when it is first needed. Each use ends by
  // destroying it, so that nothing of it (above all its model's watches on the folder
  // it showed and every folder above it) is left once it has returned.
  QFileDialog& dialog();

 private:
  void ApplyPatterns(int index);
  void KeepTypedNameOnFilterChange();
  void GrowColumnsToContents();
  // Whether the dialog may accept its Save As choice: a name in a missing folder is
  // refused (kPathMustExist), a name that exists is asked about (kOverwritePrompt),
  // each for the name that will be written, after NormalisePath. False keeps it open.
  bool CheckSaveChoice();

  QWidget* parent_;
  std::unique_ptr<QFileDialog> dialog_;
  QStringList descriptions_;
  QList<QStringList> patterns_;
  std::string title_;
  unsigned flags_ = 0;
  std::string fileName_;
  // The folder the last use showed when it closed, where the next one starts.
  QString folder_;
};

}  // namespace platform::qt
