// SPDX-License-Identifier: MIT
#include "ui/form1.h"

#include <QApplication>
#include <QFile>

#include "scan/scan.h"
#include "ui/controls/form_support.h"
#include "ui/controls/menu_keys.h"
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

void TForm1::BitBtn3Click(QObject* /*Sender*/) { Traite(); }

void TForm1::Quitter1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }

void TForm1::BitBtn1Click(QObject* /*Sender*/) { QCoreApplication::quit(); }
