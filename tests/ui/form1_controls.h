// SPDX-License-Identifier: MIT
// The main window's controls as a test reaches them: found by the names that
// resources/forms/form1.ui gives them, with the classes that it gives them.
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QtGlobal>

#include "ui/controls/bit_btn.h"
#include "ui/controls/directory_list_box.h"
#include "ui/controls/drive_combo_box.h"
#include "ui/controls/save_dialog.h"
#include "ui/controls/speed_button.h"
#include "ui/controls/status_bar.h"

namespace vz::test {

// The child of `form` named `name` and of class T; a form without it stops
// the test program, since every later step would need it.
template <typename T>
T* NamedChild(const QObject& form, const char* name) {
  // findChild searches the whole tree below the form, which is how an entry nested in a drop-down
  // is reached from the window itself. It matches the class as well as the name, so a child that
  // has the name but another class counts as absent.
  T* child = form.findChild<T*>(QString::fromLatin1(name));
  // T::staticMetaObject makes this usable for QObject classes alone. The class named in the
  // message is the one asked for, which tells a wrong class from a misspelt name.
  if (child == nullptr)
    qFatal("the form has no %s named %s", T::staticMetaObject.className(), name);
  return child;
}

// A set of plain pointers into a form that already exists. The form keeps ownership, so this
// object must not be used once the form is gone. To add a control, declare the member and
// initialise it from its name in the form; the constructor then checks that it is there.
struct Form1Controls {
  // The form is used during construction and not kept. It can be const because findChild is a
  // const method that still returns children that can be changed.
  explicit Form1Controls(const QObject& form)
      : ClientArea(NamedChild<QWidget>(form, "ClientArea")),
        Label1(NamedChild<QLabel>(form, "Label1")),
        SpeedButton1(NamedChild<vz::SpeedButton>(form, "SpeedButton1")),
        SpeedButton2(NamedChild<vz::SpeedButton>(form, "SpeedButton2")),
        GroupBox1(NamedChild<QGroupBox>(form, "GroupBox1")),
        DriveComboBox1(NamedChild<vz::DriveComboBox>(form, "DriveComboBox1")),
        RepSource(NamedChild<vz::DirectoryListBox>(form, "RepSource")),
        BitBtn1(NamedChild<vz::BitBtn>(form, "BitBtn1")),
        BitBtn2(NamedChild<vz::BitBtn>(form, "BitBtn2")),
        BitBtn3(NamedChild<vz::BitBtn>(form, "BitBtn3")),
        NameSortie(NamedChild<QLineEdit>(form, "NameSortie")),
        BitBtn4(NamedChild<vz::BitBtn>(form, "BitBtn4")),
        SaveDialog1(NamedChild<vz::SaveDialog>(form, "SaveDialog1")),
        MainMenu1(NamedChild<QMenuBar>(form, "MainMenu1")),
        Fichier1(NamedChild<QMenu>(form, "Fichier1")),
        StatusBar1(NamedChild<vz::StatusBar>(form, "StatusBar1")),
        Quitter1(NamedChild<QAction>(form, "Quitter1")),
        Couper1(NamedChild<QAction>(form, "Couper1")),
        Copier1(NamedChild<QAction>(form, "Copier1")),
        Coller1(NamedChild<QAction>(form, "Coller1")),
        Metrixdata1(NamedChild<QAction>(form, "Metrixdata1")),
        headFontHeaderData1(NamedChild<QAction>(form, "headFontHeaderData1")),
        hheaHorizontalHeaderData1(NamedChild<QAction>(form, "hheaHorizontalHeaderData1")),
        vheaVerticalHeaderData1(NamedChild<QAction>(form, "vheaVerticalHeaderData1")),
        maxpMaxProfileData1(NamedChild<QAction>(form, "maxpMaxProfileData1")),
        nameNamingData1(NamedChild<QAction>(form, "nameNamingData1")),
        OS2Windowsmetricdata1(NamedChild<QAction>(form, "OS2Windowsmetricdata1")),
        Autrestables1(NamedChild<QAction>(form, "Autrestables1")),
        Options1(NamedChild<QAction>(form, "Options1")),
        Sommaire1(NamedChild<QAction>(form, "Sommaire1")),
        Index1(NamedChild<QAction>(form, "Index1")),
        Apropos1(NamedChild<QAction>(form, "Apropos1")) {}

  // Members are initialised in the order declared here, whatever the order of the constructor's
  // list, so both are kept alike.
  QWidget* ClientArea;
  QLabel* Label1;
  vz::SpeedButton* SpeedButton1;
  vz::SpeedButton* SpeedButton2;
  QGroupBox* GroupBox1;
  vz::DriveComboBox* DriveComboBox1;
  vz::DirectoryListBox* RepSource;
  vz::BitBtn* BitBtn1;
  vz::BitBtn* BitBtn2;
  vz::BitBtn* BitBtn3;
  QLineEdit* NameSortie;
  vz::BitBtn* BitBtn4;
  // The dialog is looked up like any other child, since it exists, hidden, as soon as the form is
  // built.
  vz::SaveDialog* SaveDialog1;
  QMenuBar* MainMenu1;
  // Its first entry carries the column break that the menu test reads.
  QMenu* Fichier1;
  vz::StatusBar* StatusBar1;
  QAction* Quitter1;
  QAction* Couper1;
  QAction* Copier1;
  QAction* Coller1;
  QAction* Metrixdata1;
  QAction* headFontHeaderData1;
  QAction* hheaHorizontalHeaderData1;
  QAction* vheaVerticalHeaderData1;
  QAction* maxpMaxProfileData1;
  QAction* nameNamingData1;
  QAction* OS2Windowsmetricdata1;
  QAction* Autrestables1;
  QAction* Options1;
  QAction* Sommaire1;
  QAction* Index1;
  QAction* Apropos1;
};

}  // namespace vz::test
