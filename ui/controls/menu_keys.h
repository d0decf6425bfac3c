// SPDX-License-Identifier: MIT
// Menu shortcuts as the program's menus treat them: the menu takes the key of
// each of its entries before the control with the focus sees it, whether the
// entry is enabled or not; a disabled entry's key then does nothing.
#pragma once

#include <QKeySequence>
#include <QObject>

class QMenuBar;
class QWidget;

namespace vz {

/// A shortcut as one number: the key's virtual-key code in the low byte, plus
/// 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt (Shift+Del is 8238).
/// 0 for an empty sequence or a key without such a code.
int ShortCutCode(const QKeySequence& shortcut);

/// Gives the entries of `menu` the keys of their shortcuts everywhere in
/// `form`. Lives as a child of `form`.
class MenuKeys : public QObject {
  Q_OBJECT

 public:
  MenuKeys(QWidget* form, QMenuBar* menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* form_;
  QMenuBar* menu_;
};

}  // namespace vz
