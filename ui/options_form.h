// SPDX-License-Identifier: MIT
// The Options window: the report settings planned for a later version (lines,
// separators, string conversion, naming-table and OS/2 choices). It is shown
// modally by the main window's "&Options" command and keeps what the user left
// in it until the program ends; nothing in the program reads its controls.
#pragma once

#include <QDialog>

#include "ui_options_form.h"

class TOptionsForm : public QDialog {
  Q_OBJECT

 public:
  /// exec() gives 1 after OK (or Enter), 2 after Cancel, Esc or the close box.
  static constexpr int kResultOk = 1;
  static constexpr int kResultCancel = 2;

  /// Builds the window hidden, with its controls in their initial states and
  /// the "OS/2 Metric Data" page in front. Places and sizes come from a design
  /// at 120 pixels per inch, scaled by logicalDpiX() / 120 once, here.
  explicit TOptionsForm(QWidget* parent = nullptr);

  /// Cancel, Esc and the close box end the modal showing with result 2.
  void reject() override;

  /// The controls, as resources/forms/options_form.ui describes them.
  Ui::TOptionsForm ui;
};

/// The single Options window, created hidden at start-up after the main window;
/// nullptr until then.
extern TOptionsForm* OptionsForm;
