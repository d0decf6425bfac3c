// SPDX-License-Identifier: MIT
// A window as the host of a scan: its question box, status line and error
// box.
#pragma once

#include "scan/scan.h"

class QWidget;

namespace vz {
class StatusBar;
}  // namespace vz

class WindowScanHost final : public vz::ScanHost {
 public:
  /// The boxes belong to `owner`; the status texts go to `status`, a control
  /// of `owner`.
  WindowScanHost(QWidget& owner, vz::StatusBar& status) : owner_(owner), status_(status) {}

  bool AskReplace(std::string_view caption, std::string_view text) override;
  /// Sets the status line and redraws the whole owner window at once.
  void SetStatus(std::string_view text) override;
  void ShowStop(std::string_view message) override;

 private:
  QWidget& owner_;
  vz::StatusBar& status_;
};
