// SPDX-License-Identifier: MIT
#include "scan/record/record_writer.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "scan/record/byte_source.h"
#include "scan/record/face_reader.h"
#include "scan/record/file_reads.h"
#include "scan/record/name_text.h"
#include "scan/record/row_text.h"

namespace vz {
namespace {

/// Rows are written out once about this many bytes wait.
constexpr std::size_t kWriteLimit = 64 * 1024;

/// jsonl gives lists and objects as JSON values, csv as text.
RecordOptions Typed(RecordOptions options, RecordWriter::Format format) {
  options.typed = format == RecordWriter::Format::kJsonl;
  return options;
}

}  // namespace

RecordWriter::RecordWriter(PendingIoError& io, OutputFile& output, Format format,
                           RecordOptions options)
    : io_(io),
      output_(output),
      format_(format),
      options_(Typed(std::move(options), format)),
      columns_(RecordColumns(options_)),
      row_(columns_.size()) {}

RecordWriter::RecordWriter(PendingIoError& io, OutputFile& output, RowFormat& format)
    : RecordWriter(io, output, Format::kOther, format.ReadOptions()) {
  rowFormat_ = &format;
}

bool RecordWriter::Begin(const std::string& directory) {
  if (format_ == Format::kCsv) AppendCsvHeader(out_, columns_);
  if (rowFormat_ != nullptr) rowFormat_->Begin(out_, directory, columns_);
  return true;
}

bool RecordWriter::Entry(const ListedEntry& entry, OpenedEntry& opened, const std::time_t* date) {
  for (Cell& cell : row_) cell.SetNull();
  const std::size_t slash = entry.name.rfind('/');
  row_[kNameColumn].SetText(EscapeFileName(slash == std::string::npos
                                               ? std::string_view(entry.name)
                                               : std::string_view(entry.name).substr(slash + 1)));
  row_[kPathColumn].SetText(EscapeFileName(entry.name));
  if (date != nullptr) row_[kDateColumn].SetText(times_.Format(*date));
  file_ = {};
  file_.entry = ++entries_;
  repeatOf_ = -1;
  if (!opened.IsOpen()) {
    if (options_.filter) return true;  // nothing shows that it passes the filter
    row_.back().SetText(ErrorText(opened.code, entry.error != 0 ? "dossier illisible" : "",
                                  opened.err != 0 ? opened.err : entry.failedErrno));
    file_.unreadable = row_.back().text;
    return EmitRow();
  }
  row_[kSizeColumn].SetInt(opened.status.st_size);
  const UniqueFd font = std::move(opened.fd);
  const int fd = font.get();
  const auto size = static_cast<std::uint64_t>(opened.status.st_size);
  // One source for the rows and for the format: the bytes it has read serve both.
  FileSource source(fd, size);
  if (rowFormat_ != nullptr && rowFormat_->NeedsFileBytes()) {
    if (size > kReadBoundPerFile) {
      file_.unreadable = "fichier de plus de " + std::to_string(kReadBoundPerFile >> 20) + " Mio";
    } else if (size == 0) {
      file_.unreadable = "fichier vide";
    } else {
      file_.source = &source;
    }
  }
  const bool more = ReadFaces(
      source, options_, row_, [this] { return EmitRow(); }, &repeatOf_);
  file_.source = nullptr;
  return more;
}

ReadAheadPlan RecordWriter::ReadPlan() const {
  ReadAheadPlan plan = EntryWriter::ReadPlan();
  // A file read whole is hinted whole.
  if (rowFormat_ != nullptr && rowFormat_->NeedsFileBytes()) plan.wholeFile = kReadBoundPerFile;
  for (const ExtraTable& table : ExtraTables()) {
    if ((options_.tables & table.bit) != 0 && std::strcmp(table.tag, "OS/2") != 0 &&
        table.second == nullptr) {
      plan.tables.push_back({Tag{{table.tag[0], table.tag[1], table.tag[2], table.tag[3]}},
                             table.whole ? kReadBoundPerFile : ReadAheadPlan::kStart});
    }
  }
  if (options_.ReadsCmap()) plan.Read("cmap", kReadBoundPerFile);
  // The script and feature lists lie at the start of their tables, before the lookups.
  if (options_.ReadsLayout()) plan.Read("GSUB").Read("GPOS");
  plan.members = true;  // every face of a collection
  plan.bound = kReadBoundPerFile;
  plan.webFonts = kReadBoundPerFile;
  // The reader reads nothing past a table's end (window 0): its hints take
  // no page that it does not read.
  return plan;
}

bool RecordWriter::EmitRow() {
  ++count_.rows;
  if (row_.back().kind != Cell::Kind::kNull) ++count_.errors;
  if (rowFormat_ != nullptr && repeatOf_ >= 0) {
    // A member that repeats a face has nothing of it drawn again.
    FileBytes repeated;
    repeated.entry = file_.entry;
    repeated.unreadable = row_[kFirstFontColumn].text;
    rowFormat_->Row(out_, row_, repeated);
  } else if (rowFormat_ != nullptr) {
    rowFormat_->Row(out_, row_, file_);
  } else if (format_ == Format::kCsv) {
    AppendCsvRow(out_, row_);
  } else {
    AppendJsonRow(out_, columns_, row_);
  }
  return out_.size() < kWriteLimit || WriteOut();
}

bool RecordWriter::WriteOut() {
  if (!out_.empty() && !output_.Write(out_.data(), out_.size())) {
    io_.SetErrno(output_.refusedErrno(), IoFile::kReport);
    return false;
  }
  out_.clear();
  return true;
}

bool RecordWriter::Finish() {
  if (rowFormat_ != nullptr && !rowFormat_->End(out_, [this] { return WriteOut(); })) return false;
  return WriteOut() && IoCheck(io_);
}

// Rows still waiting in the buffer at a stop are not written.
void RecordWriter::Abort() {}

}  // namespace vz
