// SPDX-License-Identifier: MIT
// The menu bar of the real window, offscreen, against the menu rows written out in the
// expected texts: caption with its access keys, shortcut, separator, order and object
// name of every entry, and the command each entry runs.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "app/commands.h"
#include "app/window.h"
#include "support/fake_desktop.h"
#include "platform/qt/main_window.h"
#include "support/expected_texts.h"

namespace {

namespace expected = test_support::expected;
namespace fake = test_support::fake;

// The window with its menus, wired as the program wires it; the commands its entries
// run are recorded, not run.
struct Window {
  struct Recording : tis::WindowHandlers {
    using tis::WindowHandlers::WindowHandlers;
    void OnCommand(tis::Command command) override { commands.push_back(command); }
    std::vector<tis::Command> commands;
  };
  fake::Desktop desktop;
  std::unique_ptr<platform::qt::MainWindow> window = std::make_unique<platform::qt::MainWindow>();
  Recording handlers{*window, desktop.editor};
  std::vector<tis::Command>& commands = handlers.commands;
};

// One entry as the window shows it.
struct Shown {
  QAction* action;
  std::string name;
  bool onMenuBar;
  std::string caption;  // "-" for a separator
  std::string shortcut;
};

std::vector<Shown> ShownEntries(platform::qt::MainWindow& window) {
  std::vector<Shown> shown;
  const auto add = [&](QAction* action, const QString& name, bool onMenuBar) {
    shown.push_back({action, name.toStdString(), onMenuBar,
                     action->isSeparator() ? "-" : action->text().toStdString(),
                     action->shortcut().toString(QKeySequence::PortableText).toStdString()});
  };
  for (QAction* top : window.menuBar()->actions()) {
    add(top, top->menu() ? top->menu()->objectName() : top->objectName(), true);
    if (top->menu())
      for (QAction* item : top->menu()->actions()) add(item, item->objectName(), false);
  }
  return shown;
}

TEST(MenuBar, EveryEntryInOrderAsWritten) {
  Window w;
  const std::vector<Shown> shown = ShownEntries(*w.window);
  ASSERT_EQ(shown.size(), expected::kMenuRows.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const expected::MenuRow& row = expected::kMenuRows[i];
    SCOPED_TRACE(std::to_string(i + 1) + ": " + row.name);
    EXPECT_EQ(shown[i].name, row.name);
    EXPECT_EQ(shown[i].onMenuBar, row.onMenuBar);
    EXPECT_EQ(shown[i].caption, row.caption);
    EXPECT_EQ(shown[i].shortcut, row.shortcut);
    QAction* action = shown[i].action;
    EXPECT_TRUE(action->isEnabled() && action->isVisible() && !action->isCheckable());
    if (row.accessKey != 0) {
      // The Latin letter after the first "&" is the access key that selects the entry.
      EXPECT_EQ(QKeySequence::mnemonic(action->text()),
                QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(Qt::Key_A + (row.accessKey - 'A')))))
          << action->text().toStdString();
    }
  }
}

// The command of each entry, by its object name; the menu bar entries and the separators
// run none.
const std::map<std::string, tis::Command> kCommandOf = {
    {"mnFileNew", tis::Command::FileNew},         {"mnFileOpen", tis::Command::FileOpen},
    {"mnFileSave", tis::Command::FileSave},       {"mnFileSaveAs", tis::Command::FileSaveAs},
    {"mnFileExit", tis::Command::FileExit},       {"mnEditUndo", tis::Command::EditUndo},
    {"mnEditCut", tis::Command::EditCut},         {"mnEditCopy", tis::Command::EditCopy},
    {"mnEditPaste", tis::Command::EditPaste},     {"mnEditCopyTIS", tis::Command::EditCopyTIS},
    {"mnEditPasteTIS", tis::Command::EditPasteTIS}, {"mnEditSelectAll", tis::Command::EditSelectAll},
    {"mnHelpAbout", tis::Command::HelpAbout},
};

TEST(MenuBar, EachEntryRunsItsCommand) {
  Window w;
  for (const Shown& entry : ShownEntries(*w.window)) {
    SCOPED_TRACE(entry.name);
    w.commands.clear();
    entry.action->trigger();
    const auto it = kCommandOf.find(entry.name);
    if (it == kCommandOf.end()) {
      EXPECT_TRUE(w.commands.empty());
    } else {
      EXPECT_EQ(w.commands, std::vector<tis::Command>{it->second});
    }
  }
}

}  // namespace
