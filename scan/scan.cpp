// SPDX-License-Identifier: MIT
#include "scan/scan.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

/// Rows are staged until about this many bytes wait for the disk.
constexpr std::size_t kStageLimit = 64 * 1024;
/// The host hears of the progress after this many rows.
constexpr std::size_t kProgressEvery = 64;

/// "The report exists": the name can be stat'ed and is not a directory.
bool ReportExists(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

class Scanner {
 public:
  Scanner(const ScanRequest& request, ScanHost& host)
      : request_(request), host_(host), report_(io_), font_(io_) {}

  ScanResult Run();

 private:
  enum class RowEnd { kNext, kStop, kUnstaged };

  RowEnd Row(const ListedEntry& entry, bool staged);
  /// Writes every listed entry's row; false at a stop, with the code pending.
  bool Rows();
  void AppendDate(const ListedEntry& entry);
  ScanResult Stop();

  const ScanRequest& request_;
  ScanHost& host_;
  PendingIoError io_;
  ReportFile report_;
  FontFile font_;
  Listing listing_;
  DateFormatter dates_;
  std::size_t rows_ = 0;
};

ScanResult Scanner::Run() {
  if (request_.reportFd < 0 && ReportExists(request_.reportName) &&
      !host_.AskReplace(kReplaceCaption, kReplaceText)) {
    return {ScanResult::Outcome::kDeclined, 0, 0};
  }
  host_.SetStatus(kStatusStart);
  if (request_.reportFd >= 0) {
    report_.Adopt(request_.reportFd);
  } else {
    report_.Create(request_.reportName);
  }
  WriteFirstLine(report_, request_.directory);
  WriteHeaderLine(report_);

  listing_.Open(request_.directory, request_.listing);  // a directory that cannot be listed yields no entry
  const bool finished = Rows();
  listing_.Release();
  if (!finished) return Stop();

  report_.Close();
  if (!IoCheck(io_)) return Stop();
  host_.SetStatus(kStatusEnd);
  return {ScanResult::Outcome::kFinished, 0, rows_};
}

ScanResult Scanner::Stop() {
  const int code = io_.Take();
  listing_.Release();
  if (font_.IsOpen()) font_.Close();
  if (report_.IsOpen()) report_.Close();  // keeps every cell appended so far
  io_.Take();
  host_.ShowStop(IoMessage(code));
  return {ScanResult::Outcome::kStopped, code, rows_};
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

Scanner::RowEnd Scanner::Row(const ListedEntry& entry, bool staged) {
  report_.AppendText(entry.name);
  report_.AppendChar('|');
  font_.Open(listing_.fd(), entry.name.c_str(), entry.kind);
  const int code = io_.Take();
  if (code != 0) {
    report_.AppendText(kOpenErrorText);
    report_.AppendInt(code);
    report_.AppendChar('|');
    report_.AppendText("-1|");
    AppendDate(entry);
    report_.Flush();
  } else {
    // The report itself, listed as a font, must be read as the disk holds it.
    if (report_.Is(font_.Status().st_dev, font_.Status().st_ino)) {
      if (staged) return RowEnd::kUnstaged;
      font_.DisableWindow();
    }
    report_.AppendInt(font_.Status().st_size);
    report_.AppendChar('|');
    AppendDate(entry);
    report_.Flush();
    const TableOffsets offsets = LocateTables(font_);
    WriteNamingCells(font_, offsets.nameOffset, report_);
    if (!WriteOS2Cells(font_, offsets.os2Offset, report_, io_)) return RowEnd::kStop;
  }
  report_.EndLine();
  if (!IoCheck(io_)) return RowEnd::kStop;
  if (font_.IsOpen()) {
    font_.Close();
    if (!IoCheck(io_)) return RowEnd::kStop;
  }
  return RowEnd::kNext;
}

// Rows are written in staged runs: their write-outs reach the disk together,
// at the end of the run. A run whose commit fails, or that meets the report
// among the fonts, is undone and written again unstaged, which gives exactly
// the bytes, errors and stop of a scan that writes each 128 bytes as they come.
bool Scanner::Rows() {
  const std::vector<ListedEntry>& entries = listing_.entries();
  std::size_t next = 0;
  std::size_t unstagedUpTo = 0;  // rows before this index are written unstaged
  bool stageable = request_.stageWrites;
  std::size_t told = 0;
  while (next < entries.size()) {
    if (next == 0 || next >= told + kProgressEvery) host_.Progress(told = next, entries.size());
    if (!stageable || next < unstagedUpTo || !report_.CanStage() || !IoCheck(io_)) {
      ++rows_;
      if (Row(entries[next], false) == RowEnd::kStop) return false;
      ++next;
      continue;
    }
    const ReportFile::StageMark mark = report_.BeginStage();
    std::size_t end = next;
    RowEnd last = RowEnd::kNext;
    while (end < entries.size() && report_.StagedBytes() < kStageLimit) {
      last = Row(entries[end], true);
      if (last != RowEnd::kNext) break;
      ++end;
    }
    if (last != RowEnd::kUnstaged && report_.CommitStage()) {
      rows_ += end - next + (last == RowEnd::kStop ? 1 : 0);
      next = end;
      if (last == RowEnd::kStop) return false;
      continue;
    }
    // Undo the run and write it again unstaged.
    if (font_.IsOpen()) font_.Close();
    io_.Take();
    report_.RollBack(mark);
    if (last == RowEnd::kUnstaged) {
      unstagedUpTo = end + 1;
    } else {
      stageable = false;
    }
  }
  if (!entries.empty()) host_.Progress(entries.size(), entries.size());
  return true;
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
