// SPDX-License-Identifier: MIT
// A push button that shows a picture beside its caption. A button of a stock
// kind takes the kind's picture, and its caption too when it has none of its own.
// Enter, on the main keyboard or the keypad, presses the button that has the
// focus, in a window as in a dialog.
#pragma once

#include <QPushButton>

namespace vz {

class BitBtn : public QPushButton {
  Q_OBJECT
  Q_PROPERTY(Kind Kind READ kind WRITE setKind)

 public:
  enum Kind {
    bkCustom,  ///< no picture of its own
    bkClose,   ///< "&Close", an open door
    bkHelp,    ///< "&Help", a question mark
    bkRetry,   ///< "&Retry", a circular arrow
  };
  Q_ENUM(Kind)

  explicit BitBtn(QWidget* parent = nullptr);

  Kind kind() const { return kind_; }
  void setKind(Kind kind);

  /// The platform's English caption of a stock kind; empty for bkCustom.
  static QString StockCaption(Kind kind);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Kind kind_ = bkCustom;
};

}  // namespace vz
