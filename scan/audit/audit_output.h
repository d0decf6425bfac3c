// SPDX-License-Identifier: MIT
// The findings of a whole collection, written family by family as they are
// found, then the collection's, then the counts and the embedding rights.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "scan/audit/audit_collection.h"
#include "scan/audit/checks.h"

namespace vz {

/// What an audit checks and how it writes.
struct AuditOptions {
  CheckSet checks = CheckSet::All(false);
  /// The least grave level that makes the command fail.
  Level failOn = Level::kError;
  /// One JSON object per finding, instead of the French text.
  bool jsonl = false;
  /// Whether the faces' coverage is read (--coverage), for couverture-famille.
  bool coverage = false;
};

/// What an audit found.
struct AuditTally {
  std::array<std::size_t, kCheckCount> byCheck{};
  /// Whether a finding reached AuditOptions::failOn.
  bool failed = false;
};

/// The embedding rights of the faces, from their fsType.
struct EmbeddingCounts {
  std::size_t installable = 0;   ///< bits 1 to 3 clear
  std::size_t restricted = 0;    ///< bit 1
  std::size_t previewPrint = 0;  ///< bit 2
  std::size_t editable = 0;      ///< bit 3
  std::size_t noSubsetting = 0;  ///< bit 8
  std::size_t bitmapOnly = 0;    ///< bit 9
  std::size_t unknown = 0;       ///< no fsType (no OS/2 table, or one too short)
};
EmbeddingCounts CountEmbedding(const AuditCollection& collection);

/// Appends the audit of `collection` to `out`: the findings of each family
/// as soon as they are found, then the collection's, the counts and the
/// embedding rights. Whenever `out` passes 64 KiB, `writeOut` writes it out
/// and empties it; false from it (the output failed) stops the audit, which
/// then returns false. What is left in `out` at the end is the caller's to write.
bool WriteAudit(const AuditCollection& collection, const AuditOptions& options, std::string& out,
                const std::function<bool()>& writeOut, AuditTally* tally);

}  // namespace vz
