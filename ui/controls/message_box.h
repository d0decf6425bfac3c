// SPDX-License-Identifier: MIT
// The program's message boxes: the question and information boxes of the
// commands, and the application's error box.
#pragma once

#include <QMessageBox>
#include <QString>

namespace vz {

/// The caption of the application's error box.
inline constexpr char kApplicationTitle[] = "Vezuzada";

/// A message-box text as the box shows it: each line feed followed by a
/// carriage return is one line break.
QString MessageBoxText(const QString& text);

/// Shows a modal box owned by `owner` (the program's other windows take no
/// input meanwhile) and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);

/// The application's error box: stop icon, one OK button, caption "Vezuzada".
void ShowErrorBox(QWidget* owner, const QString& message);

/// Shows the error box with the message for an errno value ("File not found.").
void ShowErrnoBox(QWidget* owner, int err);

}  // namespace vz
