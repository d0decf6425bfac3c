// SPDX-License-Identifier: MIT
// The script and feature lists of the OpenType layout tables ('GSUB',
// 'GPOS'): which scripts, language systems and features a face names. The
// lookups are never read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/table_bytes.h"

namespace vz {

/// A four-byte tag as a number, its first byte highest: numbers sort as the
/// tags' bytes do.
using TagValue = std::uint32_t;

/// Where the reader takes a layout table's bytes from, a few at a time.
class LayoutBytes {
 public:
  virtual ~LayoutBytes() = default;
  /// The table's length, as far as the file holds it.
  virtual std::uint64_t Length() const = 0;
  /// The `n` bytes at `offset` of the table (offset + n <= Length()); an
  /// empty view when they cannot be read (the source keeps the reason).
  virtual std::string_view Read(std::uint64_t offset, std::size_t n) = 0;
};

/// The layout bytes of a table already in memory.
class LayoutBytesInMemory : public LayoutBytes {
 public:
  explicit LayoutBytesInMemory(std::string_view table) : table_(table) {}
  std::uint64_t Length() const override { return table_.size(); }
  std::string_view Read(std::uint64_t offset, std::size_t n) override {
    return table_.View(static_cast<std::size_t>(offset), n);
  }

 private:
  TableBytes table_;
};

/// The tags that layout tables name, each list sorted and without repeats.
struct LayoutTags {
  std::vector<TagValue> scripts;  ///< ScriptList's script tags
  /// The language-system tags of each script's LangSysRecords, the script's
  /// tag in the high half ("latn:TRK").
  std::vector<std::uint64_t> languages;
  std::vector<TagValue> features;  ///< FeatureList's feature tags
  /// Empty, or the first fault met (French, for the "Erreur" cell): a list,
  /// a script table or a record array that runs outside the table.
  std::string error;
  /// Whether a read of the source failed (its reason is the source's).
  bool unread = false;
};

/// Adds to `tags` the script, language-system and feature tags of the layout
/// table `which` ("GSUB" or "GPOS"): its header, ScriptList with each
/// Script table's records, and FeatureList's records; nothing else. Reads
/// of the source never pass Length(), and the lists are left sorted and
/// without repeats (a Script table that several records share is read once).
void ReadLayoutLists(LayoutBytes& table, const char* which, LayoutTags* tags);

/// A tag as text: its trailing spaces dropped (tags are padded with them),
/// every other byte outside "!".."~", and "\", written "\xNN".
std::string TagText(TagValue tag);

/// A language-system entry of LayoutTags as text: "latn:TRK".
std::string LanguageSystemText(std::uint64_t entry);

/// The tag that `text` spells (one to four bytes "!".."~", spaces added up
/// to four); false for anything else.
bool ParseTag(std::string_view text, TagValue* tag);

}  // namespace vz
