// SPDX-License-Identifier: MIT
// vezuzada-scan: writes, for a font folder, the metrics report that the
// window's "&Traiter" writes, byte for byte, the csv or jsonl rows of its
// faces, or the audit of its collection.
#include <unistd.h>

#include <clocale>
#include <iostream>

#include "cli/options.h"
#include "cli/scan_command.h"
#include "cli/terminal_host.h"
#include "scan/scan.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  vz::IgnoreFileSizeSignal();
  const vz::Options options = vz::ParseOptions(argc, argv, vz::DefaultReportName());
  switch (options.action) {
    case vz::Options::Action::kHelp:
      std::cout << vz::HelpText();
      return vz::kExitOk;
    case vz::Options::Action::kVersion:
      std::cout << "vezuzada-scan " VZ_VERSION "\n";
      return vz::kExitOk;
    case vz::Options::Action::kUsageError:
      vz::ShowUsage(std::cerr, options.problem);
      return vz::kExitUsage;
    case vz::Options::Action::kScan:
      break;
  }
  // A list read from standard input leaves no terminal there for the question.
  const bool askable = isatty(STDIN_FILENO) == 1 && options.filesFrom != "-";
  vz::TerminalHost host({std::cin, std::cerr, askable, isatty(STDERR_FILENO) == 1}, options.output,
                        options.assumeYes, options.quiet);
  return vz::RunCommand(options, std::cin, host);
}
