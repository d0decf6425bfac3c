// SPDX-License-Identifier: MIT
// The main window (module Vezuzada): the source directory, the report name,
// the status line, the buttons and the menu, and the commands behind them.
#pragma once

#include <QMainWindow>

#include "ui_form1.h"

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  /// Builds the window from its form, hidden, at its designed place and size,
  /// with the drive box and the directory list on the process's working
  /// directory and the initial report name in NameSortie.
  explicit TForm1(QWidget* parent = nullptr);

  /// Scans the directory opened in RepSource into the report named in
  /// NameSortie, with this window as the scan's host. Handles no window
  /// messages while it runs, apart from its question and error boxes.
  void Traite();

  /// The controls, as resources/forms/form1.ui describes them.
  Ui::TForm1 ui;

 public slots:
  /// "&Traiter": runs the scan.
  void BitBtn3Click(QObject* Sender);
  /// "&Quitter": ends the program.
  void Quitter1Click(QObject* Sender);
  /// "&Close": ends the program.
  void BitBtn1Click(QObject* Sender);
};

/// The main window, created first at start-up; nullptr until then.
extern TForm1* Form1;
