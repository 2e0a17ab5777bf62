// SPDX-License-Identifier: MIT
#include "files/file_io.h"

#include <exception>
#include <stdexcept>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "files/utf8_hint.h"
#include "resources/runtime/messages.h"

namespace tis {

namespace {

// The busy pointer from construction until Restore or the end of the scope,
// whichever comes first, so that no way out leaves the hourglass behind.
class BusyPointer {
 public:
  explicit BusyPointer(platform::MainWindow& window) : window_(window) { window_.SetBusyPointer(true); }
  ~BusyPointer() {
    try {
      Restore();
    } catch (...) {
    }
  }
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
  void Restore() {
    if (!busy_) return;
    busy_ = false;
    window_.SetBusyPointer(false);
  }

 private:
  platform::MainWindow& window_;
  bool busy_ = true;
};

// The way out of a read or write that failed: the pointer back, the failure told, then
// the operation's one message. Gives true, the result of a failed operation.
bool Failed(Editor& editor, BusyPointer& busy, const std::exception& failure, const std::string& context,
            const char* message) {
  busy.Restore();
  ReportFailure(editor, failure, context);
  editor.desktop.messages.Warning(message);
  return true;
}

}  // namespace

bool ReadFile(Editor& editor, const std::string& path) {
  auto& desktop = editor.desktop;
  BusyPointer busy(desktop.window);
  bool refused = false;
  try {
    platform::InputFile file(path);
    // The refusals are shown while the file is open and the pointer still busy.
    if (file.Length() > kMaxFileSize) {
      desktop.messages.Warning(text::FormatText(text::kTooLarge, path));
      refused = true;
    } else {
      // One more byte than allowed shows a file that grew since it was measured.
      const std::string bytes = file.Read(kMaxFileSize + 1);
      if (bytes.size() > kMaxFileSize) {
        desktop.messages.Warning(text::FormatText(text::kTooLarge, path));
        refused = true;
      } else {
        // A UTF-8 file is loaded as TIS-620 all the same; only standard error says what
        // it looks like and how to convert it.
        if (LooksLikeUtf8Thai(bytes)) desktop.diagnostics.Report(Utf8Hint(path));
        const std::string converted = FromTIS(bytes, editor, editor.unconvertible());
        if (!bytes.empty() && converted.empty()) {
          desktop.messages.Warning(text::kNoThaiInFile);
          refused = true;
        } else {
          desktop.textArea.SetText(converted);
        }
      }
    }
  } catch (const std::exception& failure) {
    // The file is closed by now; the message comes after the pointer is back.
    return Failed(editor, busy, failure, "cannot read " + path, text::kReadError);
  }
  busy.Restore();
  if (refused)
    editor.LoadRefused();
  else
    editor.Loaded(path);
  return refused;
}

bool WriteFile(Editor& editor, const std::string& path) {
  auto& desktop = editor.desktop;
  BusyPointer busy(desktop.window);
  try {
    // Opening the file and deciding how it is written come first: a refused write
    // converts nothing. A FIFO or a device is no document file.
    platform::FileReplacement file(path, platform::FileReplacement::Devices::Refuse);
    const std::string text = desktop.textArea.Text();
    // One code is one byte of the file: a text longer than the largest file ReadFile
    // accepts is not written, so that every file saved here opens here again.
    if (text.size() > kMaxFileSize)
      throw std::length_error("the text has " + std::to_string(text.size()) + " codes, more than the " +
                              std::to_string(kMaxFileSize) + " bytes of the largest file that opens");
    const std::string converted = ToTIS(text, editor, editor.unconvertible());
    // The converted text alone: no line break is added, so saving and reopening
    // gives the same document back.
    file.Write(converted);
    file.Commit();
  } catch (const std::exception& failure) {
    return Failed(editor, busy, failure, "cannot write " + path, text::kWriteError);
  }
  busy.Restore();
  editor.Saved(path);
  return false;
}

}  // namespace tis
