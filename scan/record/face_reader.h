// SPDX-License-Identifier: MIT
// The record reader: the faces of one font file as rows of values, for the
// csv and jsonl outputs. Every offset and length is checked against the
// bytes read, and the reading of a file never passes kReadBoundPerFile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scan/record/byte_source.h"
#include "scan/record/file_reads.h"
#include "scan/record/record_columns.h"

namespace vz {

/// Reads the faces of one font file into `row`: once for a font, once per
/// member for a collection ("ttcf", its member's number in "Index"). Each
/// face fills the font columns (naming, OS/2, Index, table fields, name.*,
/// cmap.*, Erreur;
/// the file columns are the caller's) and then `emit` runs; a false from
/// `emit` ends the reading. A member whose offset does not lead to a font,
/// a read past the bound, or memory running out ends the file with that
/// row's Erreur. A cmap that is not read without fault (one that the file
/// cuts short too) leaves the cmap.* cells null. With `options.filter`, `emit`
/// runs only for the faces whose cmap was read without fault and maps every
/// needed code point: a row that
/// holds no such face (an entry that is not a font, a member that does not
/// lead to one) is not given either. Returns false when `emit` did.
/// With `options.fingerprint`, "sfnt.fingerprint" holds the bits of an
/// FNV-1a hash (64 bits) of the face's numTables, then of each record of its
/// table directory (as far as the file holds it), its tag, checkSum and
/// length as stored and in file order, then, when its head fields are read,
/// of head.checkSumAdjustment as stored: copies of a font have the same.
/// A member whose offset repeats that of an earlier member (one face in the
/// file, named twice) gets a short row, RecordOptions::repeatsInFull aside:
/// its Index, "Nom" holding RepeatedMemberText() of the earlier member, every
/// other font cell empty and no Erreur; it passes a filter when that member
/// did. `*repeatOf`, when given, is that member during its `emit`, else -1.
bool ReadFaces(ByteSource& source, const RecordOptions& options, std::vector<Cell>& row,
               const std::function<bool()>& emit, std::int64_t* repeatOf = nullptr);

/// The "Nom" cell of a member's short row: the member whose face it repeats.
std::string RepeatedMemberText(std::uint64_t member);

}  // namespace vz
