// SPDX-License-Identifier: MIT
#include "scan/scan_driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vz {
namespace {

/// The host hears of the progress after this many entries.
constexpr std::size_t kProgressEvery = 64;

/// Whether `name` in the folder `dirFd` still leads to the file of `*status`
/// (an entry opened ahead of its turn): then `*status` becomes what it is now.
/// An entry renamed over, removed or swapped meanwhile is opened again, so
/// that its row says what it is at its turn.
bool StillLeadsTo(int dirFd, const char* name, struct stat* status) {
  struct stat now;
  if (::fstatat(dirFd, name, &now, 0) != 0 || now.st_dev != status->st_dev ||
      now.st_ino != status->st_ino) {
    return false;
  }
  *status = now;
  return true;
}

}  // namespace

bool ScanDriver::OpenOutput() {
  if (request_.reportFd >= 0) {
    output_.Adopt(request_.reportFd);
  } else if (output_.Open(request_.reportName, [this] {
               return host_.AskReplace(kReplaceCaption, kReplaceText);
             }) == OutputFile::Opened::kDeclined) {
    return false;
  }
  host_.SetStatus(kStatusStart);
  if (!output_.IsOpen()) io_.SetErrno(output_.openErrno(), IoFile::kReport);
  return true;
}

ScanResult ScanDriver::Run() {
  if (!OpenOutput()) return {ScanResult::Outcome::kDeclined, 0, {}, {}};
  if (!output_.IsOpen() && request_.output != ScanRequest::Output::kReport) {
    io_.Set(kIoNotOpen);
    return Stop({});
  }
  if (!writer_.Begin(request_.directory)) return Stop({});
  std::string stopped;
  if (request_.paths.empty()) {
    if (listing_.Open(request_.directory, request_.listing) != 0) {
      io_.SetErrno(listing_.failedErrno(), IoFile::kDirectory);
      return Stop(request_.directory);
    }
    if (!WalkListing(&stopped)) return Stop(std::move(stopped));
  }
  for (const std::string& path : request_.paths) {
    if (!WalkPath(path, &stopped)) return Stop(std::move(stopped));
  }
  listing_.Release();
  if (!writer_.Finish()) return Stop({});
  if (const int err = output_.Close(); err != 0) io_.SetErrno(err, IoFile::kReport);
  if (!IoCheck(io_)) return Stop({});
  host_.SetStatus(kStatusEnd);
  ScanResult result;
  const EntryWriter::RowCount count = writer_.rowCount();
  result.rowErrors = count.errors > 0;
  result.rows = count.rows;
  result.errorRows = count.errors;
  result.filesRead = filesRead_;
  return result;
}

bool ScanDriver::WalkListing(std::string* stopped) {
  const std::vector<ListedEntry>& entries = listing_.entries();
  {
    ReadAhead ahead(
        entries.size(), [this](std::size_t i) { return OpenAhead(i); }, writer_.ReadPlan());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i % kProgressEvery == 0) host_.Progress(i, entries.size());
      if (!Row(i, ahead)) {
        *stopped = entries[i].name;
        return false;
      }
    }
  }
  if (!entries.empty()) host_.Progress(entries.size(), entries.size());
  return true;
}

bool ScanDriver::WalkPath(const std::string& path, std::string* stopped) {
  ListedEntry entry{path};
  struct stat status;
  if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    if (listing_.Open(path, request_.listing) == 0) return WalkListing(stopped);
    entry.failedErrno = listing_.failedErrno();
    entry.error = IoCodeFromErrno(entry.failedErrno);  // its row says it cannot be listed
  }
  // A file, read whatever its name, or a path that leads nowhere: one entry.
  OpenedEntry opened = entry.error != 0 ? OpenedEntry::Failed(entry.failedErrno)
                                        : opener_.Open(AT_FDCWD, path.c_str(), EntryKind::kUnknown);
  std::time_t date = 0;
  bool dated = false;
  if (opened.IsOpen()) {
    date = opened.status.st_mtime;
    dated = true;
    ++filesRead_;
  } else {
    dated = EntryDate(AT_FDCWD, path.c_str(), &date);
  }
  if (writer_.Entry(entry, opened, dated ? &date : nullptr)) return true;
  *stopped = path;
  return false;
}

bool ScanDriver::Row(std::size_t i, ReadAhead& ahead) {
  const ListedEntry& entry = listing_.entries()[i];
  std::string leaf;
  const int folder = listing_.FolderOf(entry, &leaf);
  OpenedEntry opened;
  if (folder < 0) {
    opened = OpenedEntry::Failed(errno);
  } else if (entry.error != 0) {
    opened.code = entry.error;  // a subfolder of a recursive listing that could not be read
  } else {
    opened = ahead.Take(i);
    if (opened.IsOpen() && !StillLeadsTo(folder, leaf.c_str(), &opened.status)) opened = {};
    if (!opened.IsOpen()) opened = opener_.Open(folder, leaf.c_str(), entry.kind);
  }
  std::time_t date = 0;
  bool dated = false;
  if (opened.IsOpen()) {
    date = opened.status.st_mtime;
    dated = true;
    ++filesRead_;
  } else if (folder >= 0) {
    dated = EntryDate(folder, leaf.c_str(), &date);  // an entry gone since it was listed has none
  }
  return writer_.Entry(entry, opened, dated ? &date : nullptr);
}

OpenedEntry ScanDriver::OpenAhead(std::size_t i) {
  const ListedEntry& entry = listing_.entries()[i];
  if (entry.error != 0) return {};
  std::string leaf;
  const int folder = listing_.FolderAhead(entry, &leaf);
  if (folder < 0) return OpenedEntry::Failed(errno);
  return opener_.Open(folder, leaf.c_str(), entry.kind);
}

ScanResult ScanDriver::Stop(std::string entry) {
  int err = io_.systemErrno();
  IoFile file = io_.file();
  int code = io_.Take();
  if (const int refused = output_.refusedErrno(); refused != 0) {
    err = refused;  // the output's own failure outweighs whatever failed after it
    file = IoFile::kReport;
    code = IoCodeFromErrno(refused);
  }
  listing_.Release();
  writer_.Abort();  // the report keeps every cell appended so far
  output_.Close();
  io_.Take();
  if (err == EPIPE && file == IoFile::kReport && request_.reportFd >= 0) {
    return {ScanResult::Outcome::kBrokenPipe, code, std::move(entry), {}};
  }
  host_.ShowStop(IoMessage(code));
  return {ScanResult::Outcome::kStopped, code, std::move(entry), Reason(code, err, file)};
}

std::string ScanDriver::Reason(int code, int err, IoFile file) const {
  const std::string output = request_.reportFd >= 0 ? "sortie standard" : request_.reportName;
  if (output_.openErrno() != 0 && (code == kIoNotOpen || file == IoFile::kReport)) {
    return "rapport « " + output + " » non créé : " + std::strerror(output_.openErrno());
  }
  if (err == 0) return {};
  switch (file) {
    case IoFile::kReport:
      return "rapport « " + output + " » : " + std::strerror(err);
    case IoFile::kDirectory:
      return "répertoire illisible : " + std::string(std::strerror(err));
    case IoFile::kFont:
    case IoFile::kNone:
      break;
  }
  return std::strerror(err);
}

}  // namespace vz
