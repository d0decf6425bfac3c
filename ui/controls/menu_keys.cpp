// SPDX-License-Identifier: MIT
#include "ui/controls/menu_keys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace vz {

namespace {

// An event filter on the whole application looks at each key event bound for a widget of one
// window and searches the menu tree for an entry with that key sequence. For an enabled entry the
// ShortcutOverride is consumed unaccepted, so Qt goes on to its own shortcut handling; a KeyPress
// that still arrives triggers the entry here. A disabled entry's KeyPress is swallowed.
// Separately, a shortcut can be turned into a number through the key table below, where 0 means
// that the key has no code.
int VirtualKey(Qt::Key key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace:
      return 0x08;
    case Qt::Key_Tab:
      return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 0x0D;
    case Qt::Key_Escape:
      return 0x1B;
    case Qt::Key_Space:
      return 0x20;
    case Qt::Key_PageUp:
      return 0x21;
    case Qt::Key_PageDown:
      return 0x22;
    case Qt::Key_End:
      return 0x23;
    case Qt::Key_Home:
      return 0x24;
    case Qt::Key_Left:
      return 0x25;
    case Qt::Key_Up:
      return 0x26;
    case Qt::Key_Right:
      return 0x27;
    case Qt::Key_Down:
      return 0x28;
    case Qt::Key_Insert:
      return 0x2D;
    case Qt::Key_Delete:
      return 0x2E;
    default:
      return 0;
  }
}

// The entry of the menu tree whose shortcut is `keys`, or nullptr. `reachable`
// tells whether it and every menu above it are enabled.
QAction* FindShortcut(const QList<QAction*>& actions, const QKeySequence& keys, bool enabledAbove,
                      bool* reachable) {
  for (QAction* action : actions) {
    const bool enabled = enabledAbove && action->isEnabled();
    // An entry without a shortcut must not match an empty key sequence. The first match in menu
    // order wins, even a disabled one.
    if (!action->shortcut().isEmpty() && action->shortcut() == keys) {
      *reachable = enabled;
      return action;
    }
    if (QMenu* menu = action->menu()) {
      // Passing `enabled` down makes an enabled entry inside a disabled menu come back as
      // unreachable.
      if (QAction* found = FindShortcut(menu->actions(), keys, enabled, reachable)) return found;
    }
  }
  return nullptr;
}

}  // namespace

int ShortCutCode(const QKeySequence& shortcut) {
  if (shortcut.isEmpty()) return 0;
  // Only the first key combination of a sequence counts.
  const QKeyCombination combination = shortcut[0];
  const int key = VirtualKey(combination.key());
  if (key == 0) return 0;
  const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
  // Ctrl+S gives 0x53 | 0x4000 = 0x4053, which is 16467.
  return key | (modifiers & Qt::ShiftModifier ? 0x2000 : 0) |
         (modifiers & Qt::ControlModifier ? 0x4000 : 0) |
         (modifiers & Qt::AltModifier ? 0x8000 : 0);
}

MenuKeys::MenuKeys(QWidget* form, QMenuBar* menu) : QObject(form), form_(form), menu_(menu) {
  qApp->installEventFilter(this);
}

bool MenuKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter also sees events for non-widgets and for other windows, such as dialogs; those pass
  // untouched.
  if (widget == nullptr || widget->window() != form_) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Qt marks keypad keys with a modifier that menu shortcuts do not carry, so it is removed before
  // comparing.
  const QKeySequence keys(
      QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
  bool reachable = false;
  QAction* entry = FindShortcut(menu_->actions(), keys, true, &reachable);
  if (entry == nullptr) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    // An enabled entry's own shortcut runs it: the control with the focus may
    // not claim the key for itself.
    if (!reachable) return false;
    event->ignore();
    return true;
  }
  if (reachable) entry->trigger();
  event->accept();
  return true;
}

}  // namespace vz
