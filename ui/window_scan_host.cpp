// SPDX-License-Identifier: MIT
#include "ui/window_scan_host.h"

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "ui/controls/message_box.h"
#include "ui/controls/status_bar.h"

namespace {

constexpr int kBoxSettleMilliseconds = 100;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool WindowScanHost::AskReplace(std::string_view caption, std::string_view text) {
  const bool replace =
      vz::ShowMessageBox(&owner_, FromUtf8(text), FromUtf8(caption), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
  if (replace) {
    // Without a compositor, the window manager takes the box's frame away a
    // moment after the box is hidden, and until the window handles the expose
    // message that follows, the screen keeps the box's picture there. The scan
    // handles no messages, so the window system's (never the user's input) are
    // handled for a moment here, before the scan starts.
    QEventLoop settle;
    QTimer::singleShot(kBoxSettleMilliseconds, &settle, &QEventLoop::quit);
    settle.exec(QEventLoop::ExcludeUserInputEvents);
  }
  return replace;
}

void WindowScanHost::SetStatus(std::string_view text) {
  status_.setSimpleText(FromUtf8(text));
  // The scan handles no window messages: the window is drawn here, at once,
  // so that the question box leaves no trace on it and the text shows.
  owner_.repaint();
}

void WindowScanHost::ShowStop(std::string_view message) {
  vz::ShowErrorBox(&owner_, FromUtf8(message));
}
