// SPDX-License-Identifier: MIT
#include "ui/form1.h"

#include <QApplication>
#include <QEvent>
#include <QFile>

#include "scan/scan.h"
#include "ui/controls/form_support.h"
#include "ui/controls/menu_keys.h"
#include "ui/controls/message_box.h"
#include "ui/desktop_open.h"
#include "ui/message_texts.h"
#include "ui/options_form.h"
#include "ui/window_scan_host.h"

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
  vz::ShowMessageBox(owner, vz::AnnouncementText(), QString::fromLatin1(vz::kAnnouncementCaption),
                     QMessageBox::NoIcon, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  vz::PrepareForms();
  ui.setupUi(this);

  // A resizable frame with the system menu and the minimize button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);

  // The blank entries have no name of their own.
  for (QAction* entry : {ui.unnamedEntry1, ui.unnamedEntry2, ui.unnamedEntry3, ui.unnamedEntry4}) {
    entry->setObjectName(QString());
  }
  new vz::MenuKeys(this, ui.MainMenu1);

  // The drive box is built before the list that it drives.
  ui.DriveComboBox1->dirList();
  // The label fits its caption, and its left edge stays where it was designed.
  ui.Label1->adjustSize();
  ui.NameSortie->setText(QFile::decodeName(vz::DefaultReportName().c_str()));
  ui.NameSortie->setCursorPosition(0);

  const double scale = vz::DesignScale(this, kDesignDpi);
  vz::ScaleControls(this, scale);
  move(kDesignLeft, kDesignTop);
  resize(vz::Scaled(kDesignClientWidth, scale),
         ui.MainMenu1->sizeHint().height() + vz::Scaled(kDesignClientHeight, scale));

  connect(ui.BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(ui.BitBtn3); });
  connect(ui.Metrixdata1, &QAction::triggered, this, [this] { Metrixdata1Click(ui.Metrixdata1); });
  connect(ui.SpeedButton1, &QToolButton::clicked, this,
          [this] { SpeedButton1Click(ui.SpeedButton1); });
  connect(ui.SpeedButton2, &QToolButton::clicked, this,
          [this] { SpeedButton2Click(ui.SpeedButton2); });
  connect(ui.BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(ui.BitBtn2); });
  connect(ui.Sommaire1, &QAction::triggered, this, [this] { Sommaire1Click(ui.Sommaire1); });
  connect(ui.Index1, &QAction::triggered, this, [this] { Index1Click(ui.Index1); });
  connect(ui.BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(ui.BitBtn4); });
  connect(ui.Options1, &QAction::triggered, this, [this] { Options1Click(ui.Options1); });
  connect(ui.Apropos1, &QAction::triggered, this, [this] { Apropos1Click(ui.Apropos1); });
  connect(ui.headFontHeaderData1, &QAction::triggered, this,
          [this] { headFontHeaderData1Click(ui.headFontHeaderData1); });
  connect(ui.hheaHorizontalHeaderData1, &QAction::triggered, this,
          [this] { hheaHorizontalHeaderData1Click(ui.hheaHorizontalHeaderData1); });
  connect(ui.vheaVerticalHeaderData1, &QAction::triggered, this,
          [this] { vheaVerticalHeaderData1Click(ui.vheaVerticalHeaderData1); });
  connect(ui.maxpMaxProfileData1, &QAction::triggered, this,
          [this] { maxpMaxProfileData1Click(ui.maxpMaxProfileData1); });
  connect(ui.nameNamingData1, &QAction::triggered, this,
          [this] { nameNamingData1Click(ui.nameNamingData1); });
  connect(ui.OS2Windowsmetricdata1, &QAction::triggered, this,
          [this] { OS2Windowsmetricdata1Click(ui.OS2Windowsmetricdata1); });
  connect(ui.Autrestables1, &QAction::triggered, this,
          [this] { Autrestables1Click(ui.Autrestables1); });
  connect(ui.Quitter1, &QAction::triggered, this, [this] { Quitter1Click(ui.Quitter1); });
  connect(ui.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(ui.BitBtn1); });
}

void TForm1::Traite() {
  vz::ScanRequest request;
  request.directory = ui.RepSource->directory();
  request.reportName = QFile::encodeName(ui.NameSortie->text()).toStdString();
  WindowScanHost host(*this);
  vz::RunScan(request, host);
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
    setWindowState(windowState() & ~Qt::WindowMaximized);
  }
}

void TForm1::BitBtn3Click(QObject* /*Sender*/) { Traite(); }

void TForm1::Metrixdata1Click(QObject* /*Sender*/) { Traite(); }

void TForm1::SpeedButton1Click(QObject* /*Sender*/) {
  ui.SaveDialog1->setFileName(ui.NameSortie->text());
  ui.SaveDialog1->execute();
  ui.NameSortie->setText(ui.SaveDialog1->fileName());
}

void TForm1::SpeedButton2Click(QObject* /*Sender*/) {
  vz::OpenFile(vz::FirstCharacters(ui.NameSortie->text(), vz::kPathTextLength));
}

void TForm1::BitBtn2Click(QObject* /*Sender*/) {
  vz::OpenFile(vz::BesideThisProgram(QString::fromLatin1(vz::kHelpPage)));
}

void TForm1::Sommaire1Click(QObject* Sender) { BitBtn2Click(Sender); }

void TForm1::Index1Click(QObject* Sender) { BitBtn2Click(Sender); }

void TForm1::BitBtn4Click(QObject* /*Sender*/) {
  vz::OpenFile(vz::BesideThisProgram(QString::fromLatin1(vz::kSpecificationDocument)));
}

void TForm1::Options1Click(QObject* /*Sender*/) { OptionsForm->exec(); }

void TForm1::Apropos1Click(QObject* /*Sender*/) {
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

void TForm1::Quitter1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }

void TForm1::BitBtn1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }
