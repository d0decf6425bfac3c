// SPDX-License-Identifier: MIT
#include "ui/window_scan_host.h"

#include "ui/controls/message_box.h"
#include "ui/form1.h"

namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool WindowScanHost::AskReplace(std::string_view caption, std::string_view text) {
  return vz::ShowMessageBox(&form_, FromUtf8(text), FromUtf8(caption), QMessageBox::Question,
                            QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::Yes) == QMessageBox::Yes;
}

void WindowScanHost::SetStatus(std::string_view text) {
  form_.ui.StatusBar1->setSimpleText(FromUtf8(text));
  // The scan handles no window messages: the window is drawn here, at once,
  // so that the question box leaves no trace on it and the text shows.
  form_.repaint();
}

void WindowScanHost::ShowStop(std::string_view message) {
  vz::ShowErrorBox(&form_, FromUtf8(message));
}
