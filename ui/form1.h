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

 public slots:
  /// "&Traiter": runs the scan.
  void BitBtn3Click(QObject* Sender);
  /// "Metrix data": runs the scan, like "&Traiter".
  void Metrixdata1Click(QObject* Sender);
  /// "...": lets the user choose the report name with SaveDialog1. Whatever
  /// the way the dialog is closed, NameSortie takes its FileName, so that a
  /// cancelled dialog leaves the name as it was.
  void SpeedButton1Click(QObject* Sender);
  /// The magnifying glass: has the desktop open the report named in
  /// NameSortie (its first 255 characters), as typed.
  void SpeedButton2Click(QObject* Sender);
  /// "&Help": has the desktop open the help page beside the program.
  void BitBtn2Click(QObject* Sender);
  /// "&Sommaire" (F1): the help page, like "&Help".
  void Sommaire1Click(QObject* Sender);
  /// "&Index" (Shift+F1): the help page, like "&Help".
  void Index1Click(QObject* Sender);
  /// "&Spécifications": has the desktop open the TrueType document beside the
  /// program.
  void BitBtn4Click(QObject* Sender);
  /// "&Options": shows OptionsForm modally; its result is not used.
  void Options1Click(QObject* Sender);
  /// "&A propos": the About box.
  void Apropos1Click(QObject* Sender);
  /// The seven table entries of "&Récuperer": the box that announces them.
  void headFontHeaderData1Click(QObject* Sender);
  void hheaHorizontalHeaderData1Click(QObject* Sender);
  void vheaVerticalHeaderData1Click(QObject* Sender);
  void maxpMaxProfileData1Click(QObject* Sender);
  void nameNamingData1Click(QObject* Sender);
  void OS2Windowsmetricdata1Click(QObject* Sender);
  void Autrestables1Click(QObject* Sender);
  /// "&Quitter": ends the program.
  void Quitter1Click(QObject* Sender);
  /// "&Close": ends the program.
  void BitBtn1Click(QObject* Sender);

 protected:
  /// The window cannot be maximized: a maximized state that a window manager
  /// gives it anyway is undone at once.
  void changeEvent(QEvent* event) override;

 private:
  /// The controls, as resources/forms/form1.ui describes them.
  Ui::TForm1 ui;
};

/// The main window, created first at start-up; nullptr until then.
extern TForm1* Form1;
