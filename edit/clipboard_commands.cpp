// SPDX-License-Identifier: MIT
#include "edit/clipboard_commands.h"

#include <exception>

#include "convert/converters.h"
#include "resources/runtime/messages.h"

namespace tis {

void CopyAsTIS(Editor& editor) {
  platform::Desktop& desktop = editor.desktop;
  try {
    // The selection when there is one, else the whole content.
    std::string source = desktop.textArea.SelectedText();
    if (source.empty()) source = desktop.textArea.Text();
    // An empty document has nothing to copy; emptying the clipboard would only lose
    // what the user put there.
    if (!source.empty())
      desktop.clipboard.SetTISText(ToTIS(source, editor, editor.unconvertible()));
  } catch (const std::exception& failure) {
    // Too long to convert, or the clipboard refused it: the clipboard keeps what it had,
    // and the user learns that nothing was copied.
    ReportFailure(editor, failure, "cannot copy as TIS");
    desktop.messages.Warning(text::kTextTooLarge);
  }
  UpdateCaption(editor);
}

void PasteTIS(Editor& editor) {
  platform::Desktop& desktop = editor.desktop;
  try {
    const std::string clipboardText = desktop.clipboard.Text();
    const std::string folded = FoldClipboard(clipboardText, editor);
    const std::string keymapped = FromTIS(folded, editor, editor.unconvertible());
    // An empty result from an empty clipboard empties the area; from a clipboard that
    // holds text it means the text has no Thai. The clipboard is read again because the
    // warning box above may have let another program change it.
    if (keymapped.empty() && !desktop.clipboard.Text().empty())
      desktop.messages.Warning(text::kNoThaiOnClipboard);
    else
      desktop.textArea.ReplaceAllUndoable(keymapped);
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure, "cannot paste TIS");
    desktop.messages.Warning(text::kClipboardTooLarge);
  }
  UpdateCaption(editor);
}

}  // namespace tis
