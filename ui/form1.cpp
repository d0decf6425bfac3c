// SPDX-License-Identifier: MIT
#include "ui/form1.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <utility>

#include "scan/scan.h"
#include "ui/controls/form_support.h"
#include "ui/controls/menu_keys.h"
#include "ui/controls/message_box.h"
#include "ui/desktop_open.h"
#include "ui/message_texts.h"
#include "ui/options_form.h"
#include "ui/window_scan_host.h"

// The main window's constructor builds the controls, scales them and ties each button and menu
// entry to a handler that receives the control as its argument. Most handlers are thin: they start
// the scan, hand a file to the desktop, show a box or quit. The controls themselves hold the
// state, so the scan reads its directory and report name from them at the moment it starts.
// Everything runs on the window's own thread, including the scan.
TForm1* Form1 = nullptr;

namespace {

// The window's outer place and its client area (below the menu bar), in
// pixels of a 96 pixels-per-inch design.
constexpr int kDesignDpi = 96;
constexpr int kDesignLeft = 222;
constexpr int kDesignTop = 68;
constexpr int kDesignClientWidth = 351;
constexpr int kDesignClientHeight = 306;

// The box of the per-table dumps to come: no icon, one OK button.
void ShowAnnouncement(QWidget* owner) {
  // The seven table entries share this one box.
  vz::ShowMessageBox(owner, vz::AnnouncementText(), QString::fromLatin1(vz::kAnnouncementCaption),
                     QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  vz::PrepareForms();
  // This creates the controls, so every use of `ui` has to come after it.
  ui.setupUi(this);

  // A resizable frame with the system menu and the minimize button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // The blank entries have no name of their own.
  for (QAction* entry : {ui.unnamedEntry1, ui.unnamedEntry2, ui.unnamedEntry3, ui.unnamedEntry4}) {
    // setupUi gave these entries names from the form; they can be cleared only once it has run.
    entry->setObjectName(QString());
  }
  // The form is its parent and deletes it, so no pointer is kept.
  new vz::MenuKeys(this, ui.MainMenu1);

  // The drive box is built before the list that it drives.
  ui.DriveComboBox1->dirList();
  // The label fits its caption, and its left edge stays where it was designed.
  ui.Label1->adjustSize();
  ui.NameSortie->setText(QFile::decodeName(vz::DefaultReportName().c_str()));
  // A name longer than the field then shows its beginning instead of its end.
  ui.NameSortie->setCursorPosition(0);

  // The scale is 1 at 96 pixels per inch and 2 at 192. The controls and the client area must use
  // the same factor to keep fitting each other.
  const double scale = vz::DesignScale(this, kDesignDpi);
  vz::ScaleControls(this, scale);
  // The position is used unscaled, in contrast to the size.
  move(kDesignLeft, kDesignTop);
  // The designed height excludes the menu bar, so the bar's own height is added. At scale 2 the
  // window becomes 702 pixels wide and 612 plus the menu bar high.
  resize(vz::Scaled(kDesignClientWidth, scale),
         ui.MainMenu1->sizeHint().height() + vz::Scaled(kDesignClientHeight, scale));

  // Each command's control and its handler, which gets the control as Sender.
  using Handler = void (TForm1::*)(QObject*);
  // Pointers to the common base class let one loop connect buttons of different classes. A new
  // button needs only a row here.
  const std::pair<QAbstractButton*, Handler> buttons[] = {
      {ui.BitBtn3, &TForm1::BitBtn3Click},           {ui.SpeedButton1, &TForm1::SpeedButton1Click},
      {ui.SpeedButton2, &TForm1::SpeedButton2Click}, {ui.BitBtn2, &TForm1::BitBtn2Click},
      {ui.BitBtn4, &TForm1::BitBtn4Click},           {ui.BitBtn1, &TForm1::BitBtn1Click},
  };
  for (const auto& [button, handler] : buttons) {
    // The lambda copies the button and the handler, because the array is gone when the constructor
    // returns. Naming `this` as context ends the connection with the window.
    connect(button, &QAbstractButton::clicked, this,
            [this, button = button, handler = handler] { (this->*handler)(button); });
  }
  const std::pair<QAction*, Handler> entries[] = {
      {ui.Metrixdata1, &TForm1::Metrixdata1Click},
      {ui.Sommaire1, &TForm1::Sommaire1Click},
      {ui.Index1, &TForm1::Index1Click},
      {ui.Options1, &TForm1::Options1Click},
      {ui.Apropos1, &TForm1::Apropos1Click},
      {ui.headFontHeaderData1, &TForm1::headFontHeaderData1Click},
      {ui.hheaHorizontalHeaderData1, &TForm1::hheaHorizontalHeaderData1Click},
      {ui.vheaVerticalHeaderData1, &TForm1::vheaVerticalHeaderData1Click},
      {ui.maxpMaxProfileData1, &TForm1::maxpMaxProfileData1Click},
      {ui.nameNamingData1, &TForm1::nameNamingData1Click},
      {ui.OS2Windowsmetricdata1, &TForm1::OS2Windowsmetricdata1Click},
      {ui.Autrestables1, &TForm1::Autrestables1Click},
      {ui.Quitter1, &TForm1::Quitter1Click},
  };
  for (const auto& [entry, handler] : entries) {
    // The lambda takes no parameters, so the signal's checked flag is dropped.
    connect(entry, &QAction::triggered, this,
            [this, entry = entry, handler = handler] { (this->*handler)(entry); });
  }
}

void TForm1::Traite() {
  vz::ScanRequest request;
  request.directory = ui.RepSource->directory();
  // The report name is turned into the file system's byte encoding, the reverse of the decoding
  // done in the constructor.
  request.reportName = QFile::encodeName(ui.NameSortie->text()).toStdString();
  // The host lives on the stack and holds for this one scan; RunScan has to be finished with it on
  // return.
  WindowScanHost host(*this, *ui.StatusBar1);
  vz::RunScan(request, host);
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Clearing the flag causes a further state change, but that one arrives without the maximized
  // bit, so the recursion ends. Other state bits are kept.
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

void TForm1::BitBtn3Click(QObject* /*Sender*/) { Traite(); }

void TForm1::Metrixdata1Click(QObject* /*Sender*/) { Traite(); }

void TForm1::SpeedButton1Click(QObject* /*Sender*/) {
  // The typed name has to go in first: after a cancel the dialog's FileName is copied back, and an
  // older one would overwrite the user's edit.
  ui.SaveDialog1->setFileName(ui.NameSortie->text());
  ui.SaveDialog1->execute();
  ui.NameSortie->setText(ui.SaveDialog1->fileName());
}

void TForm1::SpeedButton2Click(QObject* /*Sender*/) {
  // The cut counts characters, not UTF-16 units, so a surrogate pair at the limit stays whole.
  vz::OpenReport(vz::FirstCharacters(ui.NameSortie->text(), vz::kPathTextLength));
}

void TForm1::BitBtn2Click(QObject* /*Sender*/) {
  vz::OpenFile(vz::BesideThisProgram(QString::fromLatin1(vz::kHelpPage)));
}

void TForm1::Sommaire1Click(QObject* Sender) { BitBtn2Click(Sender); }

void TForm1::Index1Click(QObject* Sender) { BitBtn2Click(Sender); }

void TForm1::BitBtn4Click(QObject* /*Sender*/) {
  vz::OpenFile(vz::BesideThisProgram(QString::fromLatin1(vz::kSpecificationDocument)));
}

// main() sets OptionsForm before the message loop starts, so the pointer is valid whenever this
// command arrives.
void TForm1::Options1Click(QObject* /*Sender*/) { OptionsForm->exec(); }

void TForm1::Apropos1Click(QObject* /*Sender*/) {
  // The text is composed at each opening, including the lookup of the user's name.
  vz::ShowMessageBox(this, vz::AboutText(), QString::fromLatin1(vz::kAboutCaption),
                     QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void TForm1::headFontHeaderData1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::hheaHorizontalHeaderData1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::vheaVerticalHeaderData1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::maxpMaxProfileData1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::nameNamingData1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::OS2Windowsmetricdata1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

void TForm1::Autrestables1Click(QObject* /*Sender*/) { ShowAnnouncement(this); }

// Control returns here first; the message loop then ends and main() clears the window pointers.
void TForm1::Quitter1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }

void TForm1::BitBtn1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }
