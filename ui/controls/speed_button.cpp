// SPDX-License-Identifier: MIT
#include "ui/controls/speed_button.h"

#include "ui/controls/form_support.h"

namespace vz {

// Shared form resources are prepared first, then the button gives up keyboard focus.
SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
  PrepareForms();
  setFocusPolicy(Qt::NoFocus);
  setAutoRaise(false);
}

}  // namespace vz
