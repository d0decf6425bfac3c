// SPDX-License-Identifier: MIT
#include "scan/record/face_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "scan/base/io_error.h"
#include "scan/record/row_text.h"
#include "scan/sfnt/layout_lists.h"

namespace vz {
namespace {

/// A layout table's bytes as the reader asks for them, read through the
/// file's bounded reads: a read takes the bytes up to the table's end at
/// most, so that the next ones come from memory.
class FileLayoutBytes : public LayoutBytes {
 public:
  FileLayoutBytes(FileReads& reads, const TableSpan& span, const char* tag, ReadFault& error)
      : reads_(reads), span_(span), tag_(tag), error_(error) {}
  std::uint64_t Length() const override { return span_.held; }
  std::string_view Read(std::uint64_t offset, std::size_t n) override {
    if (!reads_.Fetch(span_.offset + offset, n, &bytes_, tag_, error_, span_.offset + span_.held))
      return {};
    return bytes_;
  }

 private:
  FileReads& reads_;
  TableSpan span_;
  const char* tag_;
  ReadFault& error_;
  std::string bytes_;
};

template <typename T, typename Text>
std::vector<std::string> Texts(const std::vector<T>& values, Text text) {
  std::vector<std::string> out;
  out.reserve(values.size());
  for (const T& v : values) out.push_back(text(v));
  return out;
}

}  // namespace

LayoutValues ReadLayoutValues(FileReads& reads, const TableSpan& gsub, const TableSpan& gpos,
                              const RecordOptions& options) {
  LayoutValues out;
  if (!gsub.present && !gpos.present) return out;
  LayoutTags tags;
  for (const auto& [span, tag] : {std::pair{&gsub, "GSUB"}, std::pair{&gpos, "GPOS"}}) {
    if (!span->present) continue;
    FileLayoutBytes bytes(reads, *span, tag, out.error);
    ReadLayoutLists(bytes, tag, &tags);
    if (!tags.error.empty()) out.error.Fail(kIoReadShort, tags.error);
    if (tags.unread) break;  // the read failed: its reason is in the row
  }
  out.matches = !out.error.set && std::includes(tags.features.begin(), tags.features.end(),
                                                options.features.begin(), options.features.end());
  if ((options.tables & kLayoutFields) != 0) {
    SetList(out.cells[0], Texts(tags.scripts, TagText), options.typed);
    SetList(out.cells[1], Texts(tags.features, TagText), options.typed);
    SetList(out.cells[2], Texts(tags.languages, LanguageSystemText), options.typed);
  }
  return out;
}

}  // namespace vz
