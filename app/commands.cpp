// SPDX-License-Identifier: MIT
#include "app/commands.h"

#include <exception>
#include <new>

#include "app/startup.h"
#include "edit/clipboard_commands.h"
#include "edit/edit_commands.h"
#include "files/file_commands.h"
#include "files/new_document.h"
#include "resources/runtime/messages.h"

namespace tis {

using namespace text;

// Lays out the menu bar as data and turns a chosen entry into a call on the editor. The window
// gets these rows once, when its handlers are built, and later hands back only the Command of the
// chosen row. RunCommand takes that value, lets Dispatch pick the command function, and turns what
// the function throws into a report. Row order is menu order: a row with true opens a new
// drop-down, and the false rows after it fill it. The size 20 is repeated in the header, so a new
// row changes both.
const std::array<platform::MenuRow, 20> kMenuTable = {{
    {"mnFile", true, kMenuFile, "", Command::None},
    {"mnFileNew", false, kMenuFileNew, "Ctrl+N", Command::FileNew},
    {"mnFileOpen", false, kMenuFileOpen, "Ctrl+O", Command::FileOpen},
    {"mnFileSave", false, kMenuFileSave, "Ctrl+S", Command::FileSave},
    {"mnFileSaveAs", false, kMenuFileSaveAs, "", Command::FileSaveAs},
    {"mnDummy1", false, kSeparator, "", Command::None},
    {"mnFileExit", false, kMenuFileExit, "", Command::FileExit},
    {"mnEdit", true, kMenuEdit, "", Command::None},
    {"mnEditUndo", false, kMenuEditUndo, "Ctrl+Z", Command::EditUndo},
    {"mnDummy2", false, kSeparator, "", Command::None},
    {"mnEditCut", false, kMenuEditCut, "Ctrl+X", Command::EditCut},
    {"mnEditCopy", false, kMenuEditCopy, "Ctrl+C", Command::EditCopy},
    {"mnEditPaste", false, kMenuEditPaste, "Ctrl+V", Command::EditPaste},
    {"mnDummy3", false, kSeparator, "", Command::None},
    {"mnEditCopyTIS", false, kMenuEditCopyTIS, "F2", Command::EditCopyTIS},
    {"mnEditPasteTIS", false, kMenuEditPasteTIS, "F5", Command::EditPasteTIS},
    {"mnDummy4", false, kSeparator, "", Command::None},
    {"mnEditSelectAll", false, kMenuEditSelectAll, "Ctrl+A", Command::EditSelectAll},
    {"mnHelp", true, kMenuHelp, "", Command::None},
    {"mnHelpAbout", false, kMenuHelpAbout, "", Command::HelpAbout},
}};

namespace {
// The switch has no default, so a Command value without a case does nothing. A new command needs
// its case here as well as its table row.
void Dispatch(Editor& editor, Command command) {
  switch (command) {
    // Bar entries and separators carry this value.
    case Command::None:
      return;
    case Command::FileNew:
      return NewDocument(editor);
    case Command::FileOpen:
      return OpenDocument(editor);
    case Command::FileSave:
      return SaveDocument(editor);
    case Command::FileSaveAs:
      return SaveDocumentAs(editor);
    case Command::FileExit:
      // This only requests the close; OnCloseQuery can still keep the window open.
      return ExitProgram(editor);
    case Command::EditUndo:
      return EditUndo(editor);
    case Command::EditCut:
      return EditCut(editor);
    case Command::EditCopy:
      return EditCopy(editor);
    case Command::EditPaste:
      return EditPaste(editor);
    case Command::EditCopyTIS:
      return CopyAsTIS(editor);
    case Command::EditPasteTIS:
      return PasteTIS(editor);
    case Command::EditSelectAll:
      return SelectAll(editor);
    case Command::HelpAbout:
      return ShowAbout(editor);
  }
}
}  // namespace

// Handlers are tried top to bottom, so the specific types stand before std::exception. Cancelled
// has an empty handler: the command ends without a report.
void RunCommand(Editor& editor, Command command) {
  // Each command shows its own failures; whatever is left must not reach the event
  // loop, and the program never ends because of an error. What it was goes to the
  // diagnostics, so that it can still be told.
  try {
    Dispatch(editor, command);
  } catch (const platform::Cancelled&) {
  } catch (const platform::Failure& failure) {
    ReportFailure(editor, failure);
  } catch (const TextTooLong& failure) {
    ReportFailure(editor, failure);
  } catch (const std::bad_alloc& failure) {
    // std::bad_alloc derives from std::exception; placed below that handler, it would be reported
    // as an unexpected failure.
    ReportFailure(editor, failure);
  } catch (const std::exception& failure) {
    ReportFailure(editor, failure, "unexpected failure");
  } catch (...) {
    // A thrown value of unknown type gives no object to pass on, so a std::bad_exception fills the
    // argument.
    ReportFailure(editor, std::bad_exception(), "unexpected failure");
  }
}

}  // namespace tis
