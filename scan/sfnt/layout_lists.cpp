// SPDX-License-Identifier: MIT
#include "scan/sfnt/layout_lists.h"

#include <algorithm>
#include <set>

#include "scan/sfnt/table_bytes.h"

namespace vz {
namespace {

// Offsets from the start of the table, per the OpenType layout common formats.
constexpr std::size_t kScriptListField = 4;   // Offset16 scriptListOffset
constexpr std::size_t kFeatureListField = 6;  // Offset16 featureListOffset
constexpr std::size_t kHeaderSize = 8;        // the fields read of version 1.0 and 1.1
constexpr std::size_t kRecordSize = 6;        // Tag + Offset16, in all three record arrays
/// The most language-system records read of one table: script tables may
/// overlap, and a few bytes must not give millions of entries.
constexpr std::size_t kMostLanguageSystems = 1 << 16;

/// Reads the layout table for ReadLayoutLists.
class ListReader {
 public:
  ListReader(LayoutBytes& table, const char* which, LayoutTags* tags)
      : table_(table), which_(which), tags_(tags) {}

  void Read() {
    std::uint16_t scriptList = 0, featureList = 0;
    if (table_.Length() < kHeaderSize) {
      Fail("table " + which_ + " tronquée");
      return;
    }
    const TableBytes header(Bytes(0, kHeaderSize));
    if (header.empty()) return;
    scriptList = header.U16(kScriptListField);
    featureList = header.U16(kFeatureListField);
    // An offset of 0 is no list.
    if (scriptList != 0) ReadScripts(scriptList);
    if (featureList != 0) ReadFeatures(featureList);
  }

 private:
  void Fail(std::string text) {
    if (tags_->error.empty()) tags_->error = std::move(text);
  }
  /// Whether the n bytes at `offset` lie inside the table.
  bool Inside(std::uint64_t offset, std::uint64_t n) const {
    return offset <= table_.Length() && n <= table_.Length() - offset;
  }
  /// The n bytes at `offset`, known to lie inside the table; empty when the
  /// source could not read them.
  std::string_view Bytes(std::uint64_t offset, std::size_t n) {
    const std::string_view bytes = table_.Read(offset, n);
    if (bytes.size() != n) {
      tags_->unread = true;
      return {};
    }
    return bytes;
  }
  /// The records of the array whose count is at `offset`: as many as the
  /// table holds, the rest a fault named `what`; false when nothing can be read.
  bool Records(std::uint64_t offset, const std::string& what, std::string* out) {
    if (!Inside(offset, 2)) {
      Fail(what + " de " + which_ + " hors de la table");
      return false;
    }
    const TableBytes count(Bytes(offset, 2));
    if (count.empty()) return false;
    std::uint64_t n = count.U16(0);
    const std::uint64_t fits = (table_.Length() - offset - 2) / kRecordSize;
    if (n > fits) {
      Fail(what + " de " + which_ + " hors de la table");
      n = fits;
    }
    const std::string_view records = Bytes(offset + 2, static_cast<std::size_t>(n * kRecordSize));
    if (records.size() != n * kRecordSize) return false;
    out->assign(records);
    return true;
  }

  void ReadScripts(std::uint64_t list) {
    std::string bytes;
    if (!Records(list, "ScriptList", &bytes)) return;
    const TableBytes records(bytes);
    std::set<std::pair<TagValue, std::uint64_t>> read;  // a script table shared is read once
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
      const TagValue script = records.U32(at);
      tags_->scripts.push_back(script);
      const std::uint64_t offset = list + records.U16(at + 4);
      if (read.emplace(script, offset).second) ReadLanguages(script, offset);
      if (tags_->unread || languageSystems_ > kMostLanguageSystems) return;
    }
  }

  /// The LangSysRecords of the Script table at `offset` (after its
  /// defaultLangSys offset, their count and the records).
  void ReadLanguages(TagValue script, std::uint64_t offset) {
    std::string bytes;
    if (!Inside(offset, 2)) {
      Fail("script « " + TagText(script) + " » de " + which_ + " hors de la table");
      return;
    }
    if (!Records(offset + 2, "script « " + TagText(script) + " »", &bytes)) return;
    const TableBytes records(bytes);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize) {
      if (++languageSystems_ > kMostLanguageSystems) {
        Fail("systèmes de langue de " + which_ + " trop nombreux");
        return;
      }
      tags_->languages.push_back(std::uint64_t{script} << 32 | records.U32(at));
    }
  }

  void ReadFeatures(std::uint64_t list) {
    std::string bytes;
    if (!Records(list, "FeatureList", &bytes)) return;
    const TableBytes records(bytes);
    for (std::size_t at = 0; at < records.size(); at += kRecordSize)
      tags_->features.push_back(records.U32(at));
  }

  LayoutBytes& table_;
  std::string which_;
  LayoutTags* tags_;
  std::size_t languageSystems_ = 0;
};

template <typename T>
void SortUnique(std::vector<T>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

void ReadLayoutLists(LayoutBytes& table, const char* which, LayoutTags* tags) {
  ListReader(table, which, tags).Read();
  SortUnique(tags->scripts);
  SortUnique(tags->languages);
  SortUnique(tags->features);
}

std::string TagText(TagValue tag) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  int length = 4;
  while (length > 0 && ((tag >> (8 * (4 - length))) & 0xFF) == ' ') --length;
  std::string out;
  for (int i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(tag >> (24 - 8 * i));
    if (b >= 0x21 && b <= 0x7E && b != '\\') {
      out.push_back(static_cast<char>(b));
    } else {
      out += "\\x";
      out.push_back(kDigits[b >> 4]);
      out.push_back(kDigits[b & 0xF]);
    }
  }
  return out;
}

std::string LanguageSystemText(std::uint64_t entry) {
  return TagText(static_cast<TagValue>(entry >> 32)) + ':' +
         TagText(static_cast<TagValue>(entry & 0xFFFFFFFFu));
}

bool ParseTag(std::string_view text, TagValue* tag) {
  if (text.empty() || text.size() > 4) return false;
  TagValue value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = i < text.size() ? text[i] : ' ';
    if (i < text.size() && (c < '!' || c > '~')) return false;
    value = value << 8 | static_cast<unsigned char>(c);
  }
  *tag = value;
  return true;
}

}  // namespace vz
