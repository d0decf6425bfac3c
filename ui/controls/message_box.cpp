// SPDX-License-Identifier: MIT
#include "ui/controls/message_box.h"

#include "scan/io_error.h"

namespace vz {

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
