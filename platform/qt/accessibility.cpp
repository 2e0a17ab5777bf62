// SPDX-License-Identifier: MIT
#include "platform/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace platform::qt {
namespace {

// Presents menu entries to accessibility clients as objects of their own. Qt hands a QAction to
// MenuEntryFactory, which finds the menu or menu bar holding it and wraps the two in a MenuEntry.
// The entry stores no state: its answers are read from the live action and owner when asked, so
// they follow changes to caption, shortcut or enabling. The factory takes part only once
// InstallMenuAccessibility has registered it.
QRect ActionRect(QWidget* owner, QAction* action) {
  QRect r;
  if (auto* menu = qobject_cast<QMenu*>(owner)) r = menu->actionGeometry(action);
  else if (auto* bar = qobject_cast<QMenuBar*>(owner)) r = bar->actionGeometry(action);
  // Qt gives the geometry in the owner's coordinates, while accessibility clients expect screen
  // coordinates; a null rectangle is passed on unmoved.
  return r.isNull() ? r : QRect(owner->mapToGlobal(r.topLeft()), r.size());
}

QAction* ActiveAction(QWidget* owner) {
  if (auto* menu = qobject_cast<QMenu*>(owner)) return menu->activeAction();
  if (auto* bar = qobject_cast<QMenuBar*>(owner)) return bar->activeAction();
  return nullptr;
}

// One entry of a menu or of the menu bar, as Qt's own menu item presents it, with its
// name read without the access-key marks.
class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  MenuEntry(QWidget* owner, QAction* action) : owner_(owner), action_(action) {}

  // Both are QPointers, which turn null when their object is destroyed, so an entry can outlive
  // its menu and then reports itself invalid.
  bool isValid() const override { return owner_ && action_; }
  QObject* object() const override { return action_; }
  QWindow* window() const override { return owner_ ? owner_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner_); }
  // A submenu is the entry's single child, so a client walks from bar to entry to menu to the
  // entries inside.
  QAccessibleInterface* child(int index) const override {
    return index == 0 && submenu() ? QAccessible::queryAccessibleInterface(submenu()) : nullptr;
  }
  int childCount() const override { return submenu() ? 1 : 0; }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && submenu() && child->object() == submenu() ? 0 : -1;
  }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* focusChild() const override { return nullptr; }

  QString text(QAccessible::Text t) const override {
    if (!action_) return {};
    switch (t) {
      case QAccessible::Name: return CaptionWithoutAccessMarks(action_->text());
      case QAccessible::Accelerator: return action_->shortcut().toString(QKeySequence::NativeText);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override { return isValid() ? ActionRect(owner_, action_) : QRect(); }
  QAccessible::Role role() const override {
    return action_ && action_->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) return s;
    s.disabled = !action_->isEnabled();
    // Entries of a drop-down menu that is closed count as invisible, even though their actions are
    // visible.
    s.invisible = !action_->isVisible() || !owner_->isVisible();
    s.focusable = !action_->isSeparator();
    s.hotTracked = s.focused = ActiveAction(owner_) == action_;
    s.hasPopup = submenu() != nullptr;
    return s;
  }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // The cast moves the pointer to the second base class; a plain "this" turned into void* would
    // point at the wrong one.
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override {
    // doAction tests names against this list, so an invalid, disabled or separator entry can't be
    // run through it either.
    if (!isValid() || action_->isSeparator() || !action_->isEnabled()) return {};
    return {submenu() ? showMenuAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    if (!actionNames().contains(name)) return;
    // The bar is tested first because its entries usually have submenus too, and the bar must
    // handle those itself. In a drop-down menu, a submenu opens at the entry's right edge and a
    // plain entry is triggered.
    if (auto* bar = qobject_cast<QMenuBar*>(owner_.data())) bar->setActiveAction(action_);
    else if (submenu()) submenu()->popup(rect().topRight());
    else action_->trigger();
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QMenu* submenu() const { return action_ ? action_->menu() : nullptr; }
  QPointer<QWidget> owner_;
  QPointer<QAction> action_;
};

QAccessibleInterface* MenuEntryFactory(const QString&, QObject* object) {
  auto* action = qobject_cast<QAction*>(object);
  if (!action) return nullptr;
  for (QObject* owner : action->associatedObjects()) {
    auto* widget = qobject_cast<QWidget*>(owner);
    if (qobject_cast<QMenu*>(owner) || qobject_cast<QMenuBar*>(owner)) return new MenuEntry(widget, action);
  }
  // Null tells Qt that this factory has no interface for the object.
  return nullptr;
}

}  // namespace

QString CaptionWithoutAccessMarks(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // "&Save && E&xit" reads "Save & Exit". A final "&" has nothing after it to mark, so it is
    // kept.
    if (caption[i] == u'&' && i + 1 < caption.size()) {
      ++i;  // the marked character, or the second "&" of "&&"
    }
    shown += caption[i];
  }
  return shown;
}

void InstallMenuAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(MenuEntryFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace platform::qt
