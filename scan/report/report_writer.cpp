// SPDX-License-Identifier: MIT
#include "scan/report/report_writer.h"

#include "scan/report/naming_cells.h"
#include "scan/report/os2_cells.h"
#include "scan/report/report_layout.h"
#include "scan/report/sfnt_directory.h"

namespace vz {

bool ReportWriter::Begin(const std::string& directory) {
  WriteFirstLine(report_, directory);
  WriteHeaderLine(report_);
  return true;
}

bool ReportWriter::Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) {
  AppendNameText(report_, entry.name);
  report_.AppendChar('|');
  if (entry.error != 0) {
    // A subfolder that cannot be listed stops the report, as the folder
    // scanned does: its rows would be missing without a word.
    if (entry.failedErrno != 0) {
      io_.SetErrno(entry.failedErrno, IoFile::kDirectory);
    } else {
      io_.Set(entry.error);
    }
    return false;
  }
  if (opened.IsOpen() && output_.Is(opened.status.st_dev, opened.status.st_ino)) {
    // The report itself, listed as a font: its size and date as they are
    // now, after the write-outs of this row's first cell.
    ::fstat(opened.fd.get(), &opened.status);
  }
  font_.Adopt(opened);
  const int code = io_.Take();
  if (output_.refusedErrno() != 0) return false;  // the report's failure, not the font's
  if (code != 0) {
    report_.AppendText(kOpenErrorText);
    report_.AppendInt(code);
    report_.AppendText("|-1|");
    AppendDate(font_.IsOpen() ? &font_.Status().st_mtime : date);
    report_.Flush();
  } else {
    // The report itself must be read as the disk holds it.
    if (output_.Is(font_.Status().st_dev, font_.Status().st_ino)) font_.DisableWindow();
    report_.AppendInt(font_.Status().st_size);
    report_.AppendChar('|');
    AppendDate(&font_.Status().st_mtime);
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

void ReportWriter::AppendDate(const std::time_t* date) {
  if (date != nullptr) report_.AppendText(dates_.Format(*date));
  report_.AppendChar('|');
}

bool ReportWriter::Finish() {
  report_.Flush();
  return IoCheck(io_);
}

void ReportWriter::Abort() {
  if (font_.IsOpen()) font_.Close();
  if (report_.IsOpen()) report_.Flush();  // the report keeps every cell appended so far
}

}  // namespace vz
