// SPDX-License-Identifier: MIT
// A small button that shows a caption or a picture and never takes the focus.
#pragma once

#include <QToolButton>

namespace vz {

class SpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit SpeedButton(QWidget* parent = nullptr);
};

}  // namespace vz
