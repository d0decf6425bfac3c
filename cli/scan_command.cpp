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
#include <fstream>
#include <iterator>

#include "scan/scan.h"

namespace vz {

// Turns the parsed options into a scan or an audit and its result into an exit status. RunCommand
// drives the steps: it resolves one directory or gathers the paths, routes the output, runs the
// scan and maps the outcome. The input steps come first, so a bad directory or list ends with
// kExitUsage before the output is routed. Messages for the user go through the host, while signal
// dispositions are set for the whole process.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

// Writes `text` only on success. `given` is kept for the messages, so the user sees the path as
// typed rather than its resolved form.
bool ResolveDirectory(const std::string& given, std::string* text, TerminalHost& host) {
  char resolved[PATH_MAX];
  if (::realpath(given.c_str(), resolved) == nullptr) {
    // errno is saved first, because building the message makes calls that may change it.
    const int err = errno;
    host.Message("répertoire « " + Printable(given) + " » : " + std::strerror(err));
    return false;
  }
  struct stat st;
  if (::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
    host.Message("« " + Printable(given) + " » n'est pas un répertoire.");
    return false;
  }
  // stat succeeds on a directory that cannot be listed, so opening it is what proves read
  // permission.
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

bool ReadPathList(const std::string& from, bool nul, std::istream& standardInput,
                  std::vector<std::string>* paths, TerminalHost& host) {
  std::ifstream file;
  if (from != "-") {
    file.open(from, std::ios::binary);
    if (!file) {
      const int err = errno;
      host.Message("liste « " + Printable(from) + " » : " + std::strerror(err));
      return false;
    }
  }
  // `file` is declared outside the branch above so that it outlives this reference.
  std::istream& in = from == "-" ? standardInput : file;
  const char separator = nul ? '\0' : '\n';
  for (std::string path; std::getline(in, path, separator);) {
    // With line feeds, "a\n\nb" gives a and b: the empty item is dropped, and the last needs no
    // separator after it.
    if (!path.empty()) paths->push_back(std::move(path));
  }
  // Reaching the end sets failbit as well, so only badbit tells a read error from a normal end.
  if (in.bad()) {
    host.Message("liste « " + Printable(from) + " » illisible.");
    return false;
  }
  return true;
}

std::string PathsText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    if (!text.empty()) text += ", ";
    char resolved[PATH_MAX];
    struct stat st;
    const bool folder = ::realpath(path.c_str(), resolved) != nullptr &&
                        ::stat(resolved, &st) == 0 && S_ISDIR(st.st_mode);
    // With a folder at /srv/fonts given as "fonts" and a file "a.ttf", the text becomes
    // "/srv/fonts, a.ttf".
    text += folder ? resolved : path;
  }
  return text;
}

void RouteOutput(const std::string& output, ScanRequest* request) {
  if (output == "-") {
    std::signal(SIGPIPE, SIG_DFL);
    request->reportFd = STDOUT_FILENO;
  } else {
    // With the signal ignored, a write to a pipe without a reader fails with EPIPE instead of
    // killing the process.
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

int ExitStatus(const AuditResult& result, TerminalHost& host) {
  const int status = ExitStatus(result.scan, host);
  // Only a finished audit can return kExitFindings; a declined, stopped or broken one keeps the
  // status of its scan.
  if (result.scan.outcome == ScanResult::Outcome::kFinished && result.tally.failed)
    return kExitFindings;
  return status;
}

int RunCommand(const Options& options, std::istream& standardInput, TerminalHost& host) {
  ScanRequest request = options.request;
  if (request.output == ScanRequest::Output::kReport && !options.audit) {
    if (!ResolveDirectory(options.directory, &request.directory, host)) return kExitUsage;
  } else {
    request.paths = options.paths;
    if (!options.filesFrom.empty() && !ReadPathList(options.filesFrom, options.nulSeparated,
                                                    standardInput, &request.paths, host)) {
      return kExitUsage;
    }
    // Here the directory field holds display text that may join several paths, so it cannot be
    // opened as a path.
    request.directory = PathsText(request.paths);
  }
  RouteOutput(options.output, &request);
  if (options.audit) return ExitStatus(RunAudit(request, options.auditOptions, host), host);
  const ScanResult result = RunScan(request, host);
  if (result.outcome == ScanResult::Outcome::kFinished &&
      request.output != ScanRequest::Output::kReport) {
    host.Summary(result);
  }
  return ExitStatus(result, host);
}

}  // namespace vz
