// SPDX-License-Identifier: MIT
// What the csv and jsonl rows hold beyond the fixed columns, and which faces
// get one: the options a host fills in.

#pragma once

#include <cstdint>
#include <vector>

#include "scan/sfnt/code_range.h"
#include "scan/sfnt/name_choice.h"
#include "scan/sfnt/name_ids.h"

namespace vz {

/// The tables whose fields --tables adds, one bit each; their columns come
/// in this order.
enum TableFieldSet : unsigned {
  kHeadFields = 1u << 0,
  kHheaFields = 1u << 1,
  kMaxpFields = 1u << 2,
  kOs2Fields = 1u << 3,
  kPostFields = 1u << 4,
  kVheaFields = 1u << 5,
  kFvarFields = 1u << 6,
  kLayoutFields = 1u << 7,  ///< the script and feature lists of GSUB and GPOS
};

/// What the rows hold beyond the fixed columns, and which faces get one.
struct RecordOptions {
  unsigned tables = 0;  ///< TableFieldSet bits
  /// Adds cmap.characters, cmap.scripts and cmap.languages.
  bool coverage = false;
  /// When set, only the faces that pass every test below get a row: their
  /// cmap, read without fault, maps every code point of `needed` and covers
  /// every language of `languages`; their GSUB and GPOS, read without fault,
  /// name every feature of `features`.
  bool filter = false;
  std::vector<CodeRange> needed{};  ///< sorted and disjoint (ParseNeededText)
  /// Indexes into KnownLanguages(), sorted and without repeats (--lang).
  std::vector<std::uint16_t> languages{};
  /// Feature tags (TagValue: the first byte highest), sorted and without repeats (--feature).
  std::vector<std::uint32_t> features{};
  NameIdList names{};  ///< the name.* columns; none when empty and not `all`
  /// Whether list and object values (cmap.scripts, cmap.languages, layout.*,
  /// fvar.*, name.other) are given as JSON values (jsonl) rather than as text.
  bool typed = false;
  /// How the name.* columns choose their records (the four naming cells
  /// keep the report's choice).
  NamePreference namePreference = NamePreference::kReport;
  /// Adds "sfnt.fingerprint" (for the audit; the command adds it to no csv
  /// or jsonl): a hash of the face's table directory (ReadFaces).
  bool fingerprint = false;
  /// Whether a member of a collection that repeats the face of an earlier
  /// member (the same offset) gets that face's whole row again (the audit,
  /// which keeps a fixed record per face) rather than a short row (ReadFaces).
  bool repeatsInFull = false;

  /// Whether the cmap decides whether a face has a row.
  bool FiltersOnCmap() const { return filter && (!needed.empty() || !languages.empty()); }
  bool ReadsCmap() const { return coverage || FiltersOnCmap(); }
  bool ReadsLayout() const { return (tables & kLayoutFields) != 0 || !features.empty(); }
};

}  // namespace vz
