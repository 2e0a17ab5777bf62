// SPDX-License-Identifier: MIT
#include "files/file_commands.h"

#include <exception>

#include "files/file_io.h"
#include "files/new_document.h"
#include "platform/files.h"
#include "resources/runtime/messages.h"

namespace tis {

namespace {

// Runs one step of a command whose platform failures show no message: the command
// goes on with its next step.
template <typename Step>
void Quietly(Editor& editor, Step step) {
  try {
    step();
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure);
  }
}

// The part of Open after the question and the choice of a file: load it, or start anew
// when it cannot be loaded.
void LoadChosenFile(Editor& editor, const std::string& path) {
  if (ReadFile(editor, path)) {
    // The window is to hold an empty untitled document: New asks nothing.
    editor.LoadSettled();
    Quietly(editor, [&] { NewDocument(editor); });
  }
  Quietly(editor, [&] { UpdateCaption(editor); });
  // Loading replaced the text area's content, which set Modified.
  editor.LoadSettled();
}

}  // namespace

std::string NormalisePath(std::string_view path) { return platform::NormalisePath(path); }

void OpenDocument(Editor& editor) {
  if (QuerySave(editor)) return;
  auto& dialog = editor.desktop.dialog;
  std::string path;
  try {
    dialog.SetTitle(text::kOpenTitle);
    dialog.SetFlags(platform::kHideReadOnly | platform::kFileMustExist);
    // The file name is left as the dialog holds it from its last use.
    dialog.Show(platform::DialogForm::Open);
    path = NormalisePath(dialog.FileName());
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure);
    return;  // cancelled, or the dialog could not be shown: nothing changes
  }
  LoadChosenFile(editor, path);
}

void OpenDroppedFile(Editor& editor, std::string_view path) {
  if (QuerySave(editor)) return;
  LoadChosenFile(editor, NormalisePath(path));
}

void SaveDocument(Editor& editor) {
  const DocumentState& state = editor.state();
  if (IsUntitled(state)) {
    if (state.Modified) SaveDocumentAs(editor);
    return;
  }
  if (state.DataLost) {
    switch (editor.desktop.messages.Question(text::kDataLostQuestion)) {
      case platform::Answer::Yes:
        WriteFile(editor, state.FileName);
        break;
      case platform::Answer::No:
        SaveDocumentAs(editor);
        break;
      case platform::Answer::Cancel:
        break;
    }
  } else {
    WriteFile(editor, state.FileName);
  }
  UpdateCaption(editor);
}

void SaveDocumentAs(Editor& editor) {
  auto& dialog = editor.desktop.dialog;
  std::string path;
  try {
    dialog.SetFileName(IsUntitled(editor.state()) ? std::string() : editor.state().FileName);
    dialog.SetFlags(platform::kHideReadOnly | platform::kOverwritePrompt | platform::kPathMustExist);
    dialog.SetTitle(text::kSaveAsTitle);
    dialog.Show(platform::DialogForm::SaveAs);
    path = NormalisePath(dialog.FileName());
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure);
    return;  // cancelled: nothing changes, and Modified tells QuerySave so
  }
  WriteFile(editor, path);
  Quietly(editor, [&] { UpdateCaption(editor); });
}

void OpenCommandLineFile(Editor& editor, std::string_view commandLine) {
  // Blanks alone, once dropped, name no file either.
  std::string name = NormalisePath(commandLine);
  if (name.empty()) return;
  editor.Named(name);
  // A name that names nothing becomes the name of the empty document; anything else
  // that exists is left to ReadFile, which reports what it cannot read.
  if (platform::FileExists(name)) {
    if (ReadFile(editor, name)) NewDocument(editor);
  }
  UpdateCaption(editor);
  editor.LoadSettled();
}

}  // namespace tis
