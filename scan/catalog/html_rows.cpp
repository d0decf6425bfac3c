// SPDX-License-Identifier: MIT
#include "scan/catalog/html_rows.h"

#include <algorithm>
#include <utility>

#include "scan/record/row_text.h"
#include "scan/sfnt/name_ids.h"

namespace vz {
namespace {

/// The name IDs the page shows whatever is asked: typographic family and
/// subfamily, and the face's sample string.
constexpr std::uint16_t kPageNames[] = {16, 17, 19};

std::size_t ColumnOf(const std::vector<std::string>& columns, std::string_view title) {
  const auto at = std::find(columns.begin(), columns.end(), title);
  return at == columns.end() ? std::string::npos : static_cast<std::size_t>(at - columns.begin());
}

std::string TextAt(const std::vector<Cell>& row, std::size_t column) {
  return column < row.size() ? CellText(row[column]) : std::string();
}

}  // namespace

HtmlRows::HtmlRows(const RecordOptions& asked, std::string sample)
    : read_(asked), page_(std::move(sample)) {
  read_.typed = false;  // the page shows the csv's texts
  if (!read_.names.all) {
    for (const std::uint16_t id : kPageNames) {
      if (std::find(read_.names.ids.begin(), read_.names.ids.end(), id) == read_.names.ids.end())
        read_.names.ids.push_back(id);
    }
  }
  // The further columns: those past "Index" that the options asked for, "Erreur" aside.
  const std::vector<std::string> asking = RecordColumns(asked);
  for (std::size_t i = kIndexColumn + 1; i + 1 < asking.size(); ++i) shown_.push_back(asking[i]);
}

void HtmlRows::Begin(std::string& out, std::string_view directory,
                     const std::vector<std::string>& columns) {
  at_.family = ColumnOf(columns, "Nom");
  at_.style = ColumnOf(columns, "Style");
  at_.typoFamily = ColumnOf(columns, NameIdTitle(16));
  at_.typoStyle = ColumnOf(columns, NameIdTitle(17));
  at_.weight = ColumnOf(columns, "usWeightClass");
  at_.width = ColumnOf(columns, "usWidthClass");
  at_.version = ColumnOf(columns, "Version");
  at_.vendor = ColumnOf(columns, "achVenID");
  at_.path = kPathColumn;
  at_.index = kIndexColumn;
  at_.sample = ColumnOf(columns, NameIdTitle(19));
  at_.error = columns.size() - 1;
  shownAt_.clear();
  for (const std::string& title : shown_) shownAt_.push_back(ColumnOf(columns, title));
  page_.AppendHead(out, directory);
}

void HtmlRows::Row(std::string& out, const std::vector<Cell>& row, const FileBytes& file) {
  CatalogFace face;
  face.path = TextAt(row, at_.path);
  face.index = TextAt(row, at_.index);
  face.family = TextAt(row, at_.typoFamily);
  if (face.family.empty()) face.family = TextAt(row, at_.family);
  face.style = TextAt(row, at_.typoStyle);
  if (face.style.empty()) face.style = TextAt(row, at_.style);
  for (const auto& [column, value] :
       {std::pair{at_.weight, &face.weight}, std::pair{at_.width, &face.width}}) {
    if (column < row.size() && row[column].kind == Cell::Kind::kInt) *value = row[column].number;
  }
  face.version = TextAt(row, at_.version);
  face.vendor = TextAt(row, at_.vendor);
  face.sampleText = TextAt(row, at_.sample);
  face.error = TextAt(row, at_.error);
  for (std::size_t i = 0; i < shown_.size(); ++i)
    face.more.emplace_back(shown_[i], TextAt(row, shownAt_[i]));

  FaceBytes source;
  source.unreadable = file.unreadable;
  if (file.source != nullptr && source.unreadable.empty()) {
    // The faces of one file share its tables.
    if (tablesEntry_ != file.entry) {
      tables_.Start(*file.source);
      tablesEntry_ = file.entry;
    }
    source.tables = &tables_;
  }
  if (at_.index < row.size() && row[at_.index].kind == Cell::Kind::kInt) {
    source.index = static_cast<unsigned>(row[at_.index].number);
  }
  // A face whose record could not be read at all (no family, no style) is
  // described by its Erreur rather than by what HarfBuzz makes of it.
  if (source.unreadable.empty() && file.source == nullptr) source.unreadable = face.error;
  page_.AppendFace(out, face, source);
}

bool HtmlRows::End(std::string& out, const std::function<bool()>& /*writeOut*/) {
  page_.AppendTail(out);
  return true;
}

}  // namespace vz
