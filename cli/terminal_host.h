// SPDX-License-Identifier: MIT
// The terminal in the window's place: the question before an output is
// replaced, the status texts, the progress line and the messages, every
// name in them shown without its control characters.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "scan/scan_request.h"

namespace vz {

/// A name or a path as the terminal may show it: control characters (C0,
/// DEL, C1 as UTF-8 and the bytes 0x80 to 0x9F outside valid UTF-8) become
/// "?", so that no name can drive the terminal.
std::string Printable(std::string_view text);

/// The streams of a terminal and whether they are one.
struct Terminal {
  std::istream& in;
  std::ostream& err;
  bool inIsTerminal = false;   ///< a question can be asked
  bool errIsTerminal = false;  ///< a progress line can be drawn
};

/// The scan's host on a terminal: texts for a person, on standard error.
class TerminalHost : public ScanHost {
 public:
  /// `output` is the output's name as the user gave it; `assumeYes`
  /// answers the question before it is replaced; `quiet` leaves out the
  /// status texts, the progress line and the closing line.
  TerminalHost(Terminal terminal, std::string output, bool assumeYes, bool quiet = false);

  bool AskReplace(std::string_view caption, std::string_view text) override;
  void SetStatus(std::string_view text) override;
  void ShowStop(std::string_view message) override;
  void Progress(std::size_t done, std::size_t total) override;

  /// "vezuzada-scan : " and the message, a line of its own.
  void Message(std::string_view text);

  /// The line after a stop's message: the entry being worked on and the
  /// system's reason.
  void ExplainStop(const ScanResult& result);

  /// The closing line of a scan of rows: "12 fontes écrites, 10 fichiers
  /// lus, 2 lignes avec une Erreur."
  void Summary(const ScanResult& result);

 private:
  void ClearProgress();

  Terminal terminal_;
  std::string output_;
  bool assumeYes_;
  bool quiet_;
  bool progressShown_ = false;
};

/// A usage error: the problem (when there is one), the usage lines and the
/// pointer to --help, on `err`.
void ShowUsage(std::ostream& err, std::string_view problem);

}  // namespace vz
