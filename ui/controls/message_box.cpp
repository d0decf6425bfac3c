// SPDX-License-Identifier: MIT
#include "ui/controls/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include "scan/base/io_error.h"

namespace vz {

namespace {

// A window manager shortens a caption that does not fit beside the title
// bar's icon and buttons ("Ve…a"). The box is made at least as wide as its
// caption in a bold title font plus room for an icon and three buttons, each
// a square two lines of text high.
void LeaveRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const int width = metrics.horizontalAdvance(box.windowTitle()) + 4 * 2 * metrics.height();
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

QString MessageBoxText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
  return shown;
}

QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
  QMessageBox box(icon, caption, MessageBoxText(text), buttons, owner);
  box.setTextFormat(Qt::PlainText);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  box.setWindowModality(Qt::ApplicationModal);
  LeaveRoomForCaption(box);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowErrorBox(QWidget* owner, const QString& message) {
  ShowMessageBox(owner, message, QString::fromLatin1(kApplicationTitle), QMessageBox::Critical,
                 QMessageBox::Ok, QMessageBox::Ok);
}

void ShowErrnoBox(QWidget* owner, int err) {
  ShowErrorBox(owner, QString::fromStdString(IoMessage(IoCodeFromErrno(err))));
}

}  // namespace vz
