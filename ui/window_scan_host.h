// SPDX-License-Identifier: MIT
// The main window as the host of a scan: its question box, status line and
// error box.
#pragma once

#include "scan/scan.h"

class TForm1;

class WindowScanHost final : public vz::ScanHost {
 public:
  explicit WindowScanHost(TForm1& form) : form_(form) {}

  bool AskReplace(std::string_view caption, std::string_view text) override;
  /// Sets the status line and redraws the whole window at once.
  void SetStatus(std::string_view text) override;
  void ShowStop(std::string_view message) override;

 private:
  TForm1& form_;
};
