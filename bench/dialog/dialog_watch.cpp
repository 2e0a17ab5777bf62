// SPDX-License-Identifier: MIT
// What an idle editor costs after one Open dialog, while the folder that dialog showed
// changes 20 times a second: the inotify watches the process still holds and the CPU
// seconds it spends, for the editor's file dialog object beside a Qt file dialog that is
// kept after its use. Offscreen; prints one line per dialog.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <functional>
#include <string>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/desktop.h"
#include "platform/qt/application.h"
#include "platform/qt/file_dialog.h"
#include "support/inotify_watches.h"

namespace {

constexpr int kFiles = 3000;
constexpr int kChangesPerSecond = 20;
constexpr int kSeconds = 5;

using test_support::InotifyWatches;

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for `ms` milliseconds.
void Idle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Closes the modal dialog that comes up next, once it has listed its folder.
void CancelNextDialog() {
  QTimer::singleShot(1500, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

// While the event loop idles, a child process changes the folder: one file created or
// removed 20 times a second. Gives the process's CPU seconds over that time.
double CpuWhileTheFolderChanges(const std::string& folder) {
  const double before = CpuSeconds();
  const pid_t child = ::fork();
  if (child == 0) {
    for (int i = 0; i < kSeconds * kChangesPerSecond; ++i) {
      const std::string name = folder + "/change.txt";
      if (i % 2 == 0) {
        std::ofstream(name) << i;
      } else {
        ::unlink(name.c_str());
      }
      ::usleep(1000000 / kChangesPerSecond);
    }
    ::_exit(0);
  }
  Idle(kSeconds * 1000 + 200);
  int status = 0;
  ::waitpid(child, &status, 0);
  return CpuSeconds() - before;
}

void Report(const char* what, int watchesBefore, const std::string& folder) {
  const int after = InotifyWatches();
  const double cpu = CpuWhileTheFolderChanges(folder);
  std::printf("%-44s inotify watches %d (before the dialog %d), CPU %.2f s in %d s of %d changes/s\n", what, after,
              watchesBefore, cpu, kSeconds, kChangesPerSecond);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  platform::qt::KeepNoSettings();
  char pattern[] = "/tmp/tispad-dialog-bench-XXXXXX";
  const std::string folder = ::mkdtemp(pattern);
  for (int i = 0; i < kFiles; ++i) std::ofstream(folder + "/file" + std::to_string(i) + ".txt") << i;

  {
    const int before = InotifyWatches();
    platform::qt::FileDialog dialog(nullptr);
    dialog.SetFileName(folder + "/file0.txt");
    dialog.SetFlags(platform::kHideReadOnly | platform::kFileMustExist);
    CancelNextDialog();
    try {
      dialog.Show(platform::DialogForm::Open);
    } catch (const std::exception&) {
    }
    Report("the editor's dialog object, after a cancel", before, folder);
  }
  {
    // The same Qt dialog kept for the whole run, as one object that is only hidden.
    const int before = InotifyWatches();
    QFileDialog kept;
    kept.setOption(QFileDialog::DontUseNativeDialog, true);
    kept.setDirectory(QString::fromStdString(folder));
    CancelNextDialog();
    kept.exec();
    Report("a Qt file dialog kept after its use", before, folder);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
