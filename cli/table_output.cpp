// SPDX-License-Identifier: MIT
#include "cli/table_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "scan/font_record.h"
#include "scan/io_error.h"
#include "scan/name_text.h"
#include "scan/report_file.h"
#include "scan/row_text.h"

namespace vz {
namespace {

/// Rows are written out once about this many bytes wait.
constexpr std::size_t kWriteLimit = 64 * 1024;
// With 130 entries, progress is reported at 0, 64 and 128, then once more at 130 when the run
// ends.
constexpr std::size_t kProgressEvery = 64;

/// ISO 8601 local times with their offset: 2023-03-10T14:05:00+01:00. Times
/// of one local hour share all but their minutes and seconds, as long as the
/// offset stays the same through that hour; the hour's text is kept.
class IsoTimeFormatter {
 public:
  // The second range test catches an hour that Start refused to keep; such a time is formatted in
  // full. For 14:05:00 in a kept hour, `into` is 300, which gives "05", ":" and "00" between head_
  // and offset_.
  std::string Format(std::time_t when) {
    if (when < hourStart_ || when >= hourEnd_) Start(when);
    if (when < hourStart_ || when >= hourEnd_) return Whole(when);
    const auto into = static_cast<int>(when - hourStart_);
    std::string out = head_;
    AppendTwoDigits(out, into / 60);
    out += ':';
    AppendTwoDigits(out, into % 60);
    out += offset_;
    return out;
  }

 private:
  static void AppendTwoDigits(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10);
    out += static_cast<char>('0' + v % 10);
  }

  /// The offset text of a broken-down local time: "+01:00".
  static std::string OffsetText(const std::tm& local) {
    // An offset of -12600 seconds is 210 minutes and gives "-03:30". The sign is taken apart first
    // so that the division and remainder work on a positive number; seconds within a minute are
    // dropped.
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    std::string out(1, offset < 0 ? '-' : '+');
    AppendTwoDigits(out, static_cast<int>(minutes / 60 % 100));
    out += ':';
    AppendTwoDigits(out, static_cast<int>(minutes % 60));
    return out;
  }

  // Formats one time without the kept hour. The result is empty when the time has no local form.
  static std::string Whole(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return {};
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, n) + OffsetText(local);
  }

  /// Keeps the hour of `when`, unless its offset changes within it.
  void Start(std::time_t when) {
    // The span is emptied before anything can fail, so an early return never leaves the previous
    // hour's text in use. With start 1 and end 0, every time falls outside it.
    hourStart_ = 1;
    hourEnd_ = 0;
    std::tm local{}, first{}, last{};
    if (localtime_r(&when, &local) == nullptr) return;
    // Subtracting the local minutes and seconds, rather than rounding the epoch value, also finds
    // the hour's start in zones whose offset is not a whole number of hours.
    const std::time_t start = when - (local.tm_min * 60 + local.tm_sec);
    const std::time_t end = start + 3599;
    // Both ends of the hour must read as that hour, with that offset.
    const auto same = [&](const std::tm& t, int minute, int second) {
      return t.tm_gmtoff == local.tm_gmtoff && t.tm_mday == local.tm_mday &&
             t.tm_hour == local.tm_hour && t.tm_min == minute && t.tm_sec == second;
    };
    if (localtime_r(&start, &first) == nullptr || !same(first, 0, 0) ||
        localtime_r(&end, &last) == nullptr || !same(last, 59, 59)) {
      return;
    }
    char text[40];
    head_.assign(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:", &local));
    offset_ = OffsetText(local);
    hourStart_ = start;
    hourEnd_ = start + 3600;
  }

  std::time_t hourStart_ = 1, hourEnd_ = 0;  ///< the span in which head_ and offset_ hold
  std::string head_, offset_;
};

// Writes one table as CSV or JSON lines. Run opens the output and the listing, then hands each
// entry to Entry, which fills the shared row_ and emits it through EmitRow. Rows gather in out_
// until WriteOut sends them to fd_. A false from WriteOut travels back up to end the loop, with
// the cause left in writeErrno_ for Run to turn into an exit status.
class TableScan {
 public:
  TableScan(const TableOptions& options, const ScanRequest& request, ScanHost& host)
      : options_(options),
        request_(request),
        host_(host),
        columns_(RecordColumns(options.tables)),
        row_(columns_.size()) {}
  ~TableScan() {
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
  }

  int Run();

 private:
  /// One listed entry: its file cells, then one row per face.
  bool Entry(const ListedEntry& entry);
  bool EmitRow();
  bool WriteOut();
  int Stop(int code, const std::string& detail);

  // Both references must outlive the scan, since the options and the request are not copied.
  const TableOptions& options_;
  const ScanRequest& request_;
  ScanHost& host_;
  std::vector<std::string> columns_;
  std::vector<Cell> row_;
  Listing listing_;
  IsoTimeFormatter times_;
  std::string out_;
  int fd_ = -1;
  // True only for an output that Run opened itself; a descriptor passed in by the request is left
  // open.
  bool ownsFd_ = false;
  int writeErrno_ = 0;
  bool rowErrors_ = false;
};

// The output is opened before the listing, so a declined replacement returns before any status
// text is shown or any folder is read.
int TableScan::Run() {
  OpenedReport opened{request_.reportFd, false, 0};
  if (request_.reportFd < 0) {
    opened = OpenReport(request_.reportName,
                        [this] { return host_.AskReplace(kReplaceCaption, kReplaceText); });
    if (opened.declined) return 3;
    ownsFd_ = opened.fd >= 0;
  }
  host_.SetStatus(kStatusStart);
  fd_ = opened.fd;
  if (fd_ < 0) return Stop(IoCodeFromErrno(opened.error), request_.reportName);
  if (const int code = listing_.Open(request_.directory, options_.listing); code != 0) {
    return Stop(code, request_.directory);
  }
  if (options_.format == TableOptions::Format::kCsv) AppendCsvHeader(out_, columns_);

  const std::vector<ListedEntry>& entries = listing_.entries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i % kProgressEvery == 0) host_.Progress(i, entries.size());
    if (!Entry(entries[i])) break;
  }
  // Sends the rows still below the limit, unless an earlier write already failed.
  if (writeErrno_ == 0) WriteOut();
  // Some file systems report a failed write only at close, so its result counts as a write error
  // too.
  if (writeErrno_ == 0 && ownsFd_ && ::close(fd_) != 0) writeErrno_ = errno;
  if (ownsFd_) fd_ = -1;
  // A reader of the passed-in descriptor that has gone away ends the run quietly, with a status
  // but no stop message. EPIPE on an output opened here is reported as a stop below.
  if (writeErrno_ == EPIPE && !ownsFd_) return kExitBrokenPipe;
  if (writeErrno_ != 0) {
    return Stop(IoCodeFromErrno(writeErrno_),
                request_.reportFd >= 0 ? "sortie standard" : request_.reportName);
  }
  if (!entries.empty()) host_.Progress(entries.size(), entries.size());
  host_.SetStatus(kStatusEnd);
  return rowErrors_ ? kExitRowErrors : 0;
}

// Shows the message and returns 1, so that callers can report and leave in one statement.
int TableScan::Stop(int code, const std::string& detail) {
  host_.ShowStop(IoMessage(code) + " (" + detail + ")");
  return 1;
}

// Returns false only to end the whole scan. An entry that cannot be opened still yields a row with
// its name, path and error, and the scan goes on.
bool TableScan::Entry(const ListedEntry& entry) {
  // row_ is reused, so without this a cell of the previous entry, such as its error, would show up
  // in this one.
  for (Cell& cell : row_) cell.SetNull();
  const std::size_t slash = entry.name.rfind('/');
  // For "sub/a.ttf" the name cell gets "a.ttf" and the path cell the whole text. The raw bytes of
  // entry.name are still used for opening.
  row_[kNameColumn].SetText(
      ValidUtf8(slash == std::string::npos ? entry.name : entry.name.substr(slash + 1)));
  row_[kPathColumn].SetText(ValidUtf8(entry.name));

  int code = entry.error;
  int fd = -1;
  struct stat st {};
  if (code == 0 && entry.kind == FontFile::Kind::kNotRegular) code = kIoAccessDenied;
  if (code == 0) {
    // The name is resolved against the listing's folder. O_NONBLOCK keeps the open from waiting on
    // a FIFO without a writer, and O_NOCTTY keeps a terminal from becoming the controlling one.
    fd = ::openat(listing_.fd(), entry.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      code = IoCodeFromErrno(errno);
    } else if (::fstat(fd, &st) != 0) {
      // The kind is checked again on the open descriptor, because the file may have changed since
      // it was listed.
      code = IoCodeFromErrno(errno);
    } else if (!S_ISREG(st.st_mode)) {
      code = kIoAccessDenied;  // a folder, a FIFO, a device
    }
  }
  if (code != 0) {
    if (fd >= 0) ::close(fd);
    // The target's date is preferred; for a link whose target is missing, the second call gives
    // the date of the link itself. If both fail, the date stays null.
    if (::fstatat(listing_.fd(), entry.name.c_str(), &st, 0) == 0 ||
        ::fstatat(listing_.fd(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      row_[kDateColumn].SetText(times_.Format(st.st_mtime));
    }
    row_[row_.size() - 1].SetText(ErrorText(code, entry.error != 0 ? "dossier illisible" : ""));
    return EmitRow();
  }
  row_[kSizeColumn].SetInt(st.st_size);
  row_[kDateColumn].SetText(times_.Format(st.st_mtime));
  FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
  // The size and date set above are already in row_ when faces are read, so they need no second
  // lookup per face.
  const bool more = ReadFaces(source, options_.tables, row_, [this] { return EmitRow(); });
  ::close(fd);
  return more;
}

bool TableScan::EmitRow() {
  // The last column holds the error, so one filled cell there makes a finished run return
  // kExitRowErrors.
  if (row_.back().kind != Cell::Kind::kNull) rowErrors_ = true;
  if (options_.format == TableOptions::Format::kCsv) {
    AppendCsvRow(out_, row_);
  } else {
    AppendJsonRow(out_, columns_, row_);
  }
  // True means go on: either the buffer is still below the limit or its write succeeded.
  return out_.size() < kWriteLimit || WriteOut();
}

bool TableScan::WriteOut() {
  if (!out_.empty() && !WriteAll(fd_, out_.data(), out_.size())) {
    // errno is kept here, before later calls can overwrite it; Run tests this field after the
    // loop.
    writeErrno_ = errno;
    return false;
  }
  out_.clear();
  return true;
}

}  // namespace

// Names match exactly, in lower case; an unknown one returns false and leaves the format as it
// was.
bool TableOptions::SetFormat(const std::string& name) {
  if (name == "report") {
    format = Format::kReport;
  } else if (name == "csv") {
    format = Format::kCsv;
  } else if (name == "jsonl") {
    format = Format::kJsonl;
  } else {
    return false;
  }
  return true;
}

// Calls add up: a second list joins its tables to those of the first. A list that fails to parse
// changes neither `tables` nor `tablesGiven`.
bool TableOptions::SetTables(const std::string& list) {
  unsigned parsed = 0;
  if (!ParseTableList(list, &parsed)) return false;
  tables |= parsed;
  tablesGiven = true;
  return true;
}

int RunTableScan(const TableOptions& options, const ScanRequest& request, ScanHost& host) {
  TableScan scan(options, request, host);
  return scan.Run();
}

}  // namespace vz
