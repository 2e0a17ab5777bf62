// SPDX-License-Identifier: MIT
#include "document/document.h"

#include <cstring>
#include <new>

#include "resources/runtime/messages.h"

namespace tis {

// Records the events in the document's life as changes to `state_`, and shows its name or a
// conversion's progress in the window's caption. The named changes touch `state_` alone, so a new
// name appears only once UpdateCaption runs. ShowProgress overwrites that same caption, which is
// why CopyAsTIS and PasteTIS end with UpdateCaption.
void Editor::MadeUntitled() {
  state_.FileName = text::kUntitled;
  state_.Modified = false;
  state_.DataLost = false;
}

void Editor::TextChanged() { state_.Modified = true; }

void Editor::Loaded(const std::string& path) {
  state_.FileName = path;
  // Takes the flag of the latest conversion, so this must run before another ToTIS or FromTIS
  // clears it.
  state_.DataLost = state_.Unconvertible;
}

void Editor::LoadRefused() { state_.DataLost = false; }

void Editor::LoadSettled() { state_.Modified = false; }

void Editor::Saved(const std::string& path) {
  state_.FileName = path;
  state_.Modified = false;
  state_.DataLost = false;
}

void Editor::Named(const std::string& path) { state_.FileName = path; }

// The progress caption: the stage's label, one space, the percentage, "%".
void Editor::ShowProgress(ConversionStage stage, std::size_t percent) {
  std::string caption = stage == ConversionStage::CheckingClipboard ? text::kCheckingClipboardLabel
                                                                    : text::kConvertingLabel;
  caption += ' ';
  caption += std::to_string(percent);
  caption += '%';
  desktop.window.SetCaption(caption);
}

void Editor::WarnUnconvertible() { desktop.messages.Warning(text::kUnconvertible); }

bool IsUntitled(const DocumentState& state) {
  // The empty test comes first because front() on an empty string is undefined; an empty name does
  // not count as untitled.
  return !state.FileName.empty() && state.FileName.front() == '(';
}

std::string GetFileTitle(std::string_view path) {
  const auto slash = path.rfind('/');
  // "/home/a.txt" gives "a.txt"; a path ending in "/" gives the empty string.
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void UpdateCaption(Editor& editor) {
  editor.desktop.window.SetCaption(text::FormatText(text::kCaption, GetFileTitle(editor.state().FileName)));
}

void OnTextChanged(Editor& editor) { editor.TextChanged(); }

void ReportFailure(Editor& editor, const std::exception& failure, const std::string& context) noexcept {
  if (dynamic_cast<const platform::Cancelled*>(&failure)) return;
  try {
    // A context names the file and the step, so a FileError adds the system's reason alone.
    const auto* file = dynamic_cast<const platform::FileError*>(&failure);
    // A FileError without context falls through to what(), since strerror alone would not say
    // which file or step failed.
    const std::string reason = file && !context.empty()                        ? std::strerror(file->error())
                               : dynamic_cast<const std::bad_alloc*>(&failure) ? "out of memory"
                                                                               : failure.what();
    editor.desktop.diagnostics.Report(context.empty() ? reason : context + ": " + reason);
  } catch (...) {
    // A report that cannot be made is dropped: it must not become a failure of its own.
  }
}

}  // namespace tis
