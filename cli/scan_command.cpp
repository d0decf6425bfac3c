// SPDX-License-Identifier: MIT
#include "cli/scan_command.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace vz {

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

bool ResolveDirectory(const std::string& given, std::string* text, TerminalHost& host) {
  char resolved[PATH_MAX];
  if (::realpath(given.c_str(), resolved) == nullptr) {
    const int err = errno;
    host.Message("répertoire « " + Printable(given) + " » : " + std::strerror(err));
    return false;
  }
  struct stat st;
  if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    host.Message("« " + Printable(given) + " » n'est pas un répertoire.");
    return false;
  }
  DIR* dir = ::opendir(resolved);
  if (dir == nullptr) {
    const int err = errno;
    host.Message("impossible de lire le répertoire « " + Printable(given) +
                 " » : " + std::strerror(err));
    return false;
  }
  ::closedir(dir);
  *text = resolved;
  return true;
}

void RouteOutput(const std::string& output, ScanRequest* request) {
  if (output == "-") {
    std::signal(SIGPIPE, SIG_DFL);
    request->reportFd = STDOUT_FILENO;
  } else {
    std::signal(SIGPIPE, SIG_IGN);
    request->reportName = output;
  }
}

int ExitStatus(const ScanResult& result, TerminalHost& host) {
  switch (result.outcome) {
    case ScanResult::Outcome::kDeclined:
      return kExitDeclined;
    case ScanResult::Outcome::kStopped:
      host.ExplainStop(result);
      return kExitStopped;
    case ScanResult::Outcome::kBrokenPipe:
      return kExitBrokenPipe;
    case ScanResult::Outcome::kFinished:
      break;
  }
  return result.rowErrors ? kExitRowErrors : kExitOk;
}

}  // namespace vz
