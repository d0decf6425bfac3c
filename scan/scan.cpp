// SPDX-License-Identifier: MIT
#include "scan/scan.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "scan/font_file.h"
#include "scan/io_error.h"
#include "scan/listing.h"
#include "scan/naming_cells.h"
#include "scan/os2_cells.h"
#include "scan/report_file.h"
#include "scan/report_layout.h"
#include "scan/sfnt_directory.h"

namespace vz {
namespace {

/// The host hears of the progress after this many rows.
constexpr std::size_t kProgressEvery = 64;

class Scanner {
 public:
  Scanner(const ScanRequest& request, ScanHost& host)
      : request_(request), host_(host), report_(io_, request.reportWrite), font_(io_) {}

  ScanResult Run();

 private:
  /// Writes one entry's row; false at a stop, with the code pending.
  bool Row(const ListedEntry& entry);
  void AppendDate(const ListedEntry& entry);
  ScanResult Stop(std::string entry);
  std::string Reason(int code, int err, IoFile file) const;

  const ScanRequest& request_;
  ScanHost& host_;
  PendingIoError io_;
  ReportFile report_;
  FontFile font_;
  Listing listing_;
  DateFormatter dates_;
};

ScanResult Scanner::Run() {
  if (request_.reportFd >= 0) {
    report_.Adopt(request_.reportFd);
  } else if (!report_.Create(request_.reportName,
                             [this] { return host_.AskReplace(kReplaceCaption, kReplaceText); })) {
    return {ScanResult::Outcome::kDeclined, 0, {}, {}};
  }
  host_.SetStatus(kStatusStart);
  WriteFirstLine(report_, request_.directory);
  WriteHeaderLine(report_);

  if (const int code = listing_.Open(request_.directory, request_.listing); code != 0) {
    io_.SetErrno(listing_.failedErrno(), IoFile::kDirectory);
    return Stop(request_.directory);
  }
  const std::vector<ListedEntry>& entries = listing_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % kProgressEvery == 0) host_.Progress(i, entries.size());
    if (!Row(entries[i])) return Stop(entries[i].name);
  }
  if (!entries.empty()) host_.Progress(entries.size(), entries.size());
  listing_.Release();

  report_.Close();
  if (!IoCheck(io_)) return Stop({});
  host_.SetStatus(kStatusEnd);
  return {ScanResult::Outcome::kFinished, 0, {}, {}};
}

bool Scanner::Row(const ListedEntry& entry) {
  AppendNameText(report_, entry.name);
  report_.AppendChar('|');
  if (entry.error != 0) {
    io_.Set(entry.error);  // a subfolder of a recursive listing that could not be read
  } else {
    font_.Open(listing_.fd(), entry.name.c_str(), entry.kind);
  }
  const int code = io_.Take();
  if (report_.refusedErrno() != 0) return false;  // the report's failure, not the font's
  if (code != 0) {
    report_.AppendText(kOpenErrorText);
    report_.AppendInt(code);
    report_.AppendText("|-1|");
    AppendDate(entry);
    report_.Flush();
  } else {
    // The report itself, listed as a font, must be read as the disk holds it.
    if (report_.Is(font_.Status().st_dev, font_.Status().st_ino)) font_.DisableWindow();
    report_.AppendInt(font_.Status().st_size);
    report_.AppendChar('|');
    AppendDate(entry);
    report_.Flush();
    const TableOffsets offsets = LocateTables(font_);
    WriteNamingCells(font_, offsets.nameOffset, report_);
    if (!WriteOS2Cells(font_, offsets.os2Offset, report_, io_)) return false;
  }
  report_.EndLine();
  if (!IoCheck(io_)) return false;
  if (font_.IsOpen()) {
    font_.Close();
    if (!IoCheck(io_)) return false;
  }
  return true;
}

void Scanner::AppendDate(const ListedEntry& entry) {
  struct stat st;
  if (font_.IsOpen()) {
    report_.AppendText(dates_.Format(font_.Status().st_mtime));
  } else if (::fstatat(listing_.fd(), entry.name.c_str(), &st, 0) == 0 ||
             ::fstatat(listing_.fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    report_.AppendText(dates_.Format(st.st_mtime));
  }  // an entry gone since it was listed has no date left
  report_.AppendChar('|');
}

ScanResult Scanner::Stop(std::string entry) {
  int err = io_.systemErrno();
  IoFile file = io_.file();
  int code = io_.Take();
  if (report_.refusedErrno() != 0) {  // it outweighs whatever failed after it
    err = report_.refusedErrno();
    file = IoFile::kReport;
    code = IoCodeFromErrno(err);
  }
  listing_.Release();
  if (font_.IsOpen()) font_.Close();
  if (report_.IsOpen()) report_.Close();  // keeps every cell appended so far
  io_.Take();
  host_.ShowStop(IoMessage(code));
  return {ScanResult::Outcome::kStopped, code, std::move(entry), Reason(code, err, file)};
}

std::string Scanner::Reason(int code, int err, IoFile file) const {
  const std::string report = request_.reportFd >= 0 ? "sortie standard" : request_.reportName;
  if (code == kIoNotOpen && report_.createErrno() != 0) {
    return "rapport « " + report + " » non créé : " + std::strerror(report_.createErrno());
  }
  if (err == 0) return {};
  switch (file) {
    case IoFile::kReport:
      return "rapport « " + report + " » : " + std::strerror(err);
    case IoFile::kDirectory:
      return "répertoire illisible : " + std::string(std::strerror(err));
    case IoFile::kFont:
    case IoFile::kNone:
      break;
  }
  return std::strerror(err);
}

}  // namespace

ScanResult RunScan(const ScanRequest& request, ScanHost& host) {
  Scanner scanner(request, host);
  return scanner.Run();
}

std::string DefaultReportName() {
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
    home = env;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  if (home.empty()) return "RUZOdovav.txt";
  if (home.back() != '/') home += '/';
  return home + "RUZOdovav.txt";
}

}  // namespace vz
