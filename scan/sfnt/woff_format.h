// SPDX-License-Identifier: MIT
// The web font containers WOFF and WOFF2: their headers and table
// directories, read from bytes (no I/O, no decompression). A WOFF file holds
// each table compressed with zlib on its own; a WOFF2 file holds all of them
// in one brotli stream, and may hold a collection.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scan/sfnt/table_bytes.h"

namespace vz {

/// The first four bytes of a WOFF and of a WOFF2 file.
inline constexpr std::uint32_t kWoffSignature = 0x774F4646u;     // "wOFF"
inline constexpr std::uint32_t kWoff2Signature = 0x774F4632u;    // "wOF2"
inline constexpr std::uint32_t kCollectionFlavor = 0x74746366u;  // "ttcf"

/// The sizes of the two headers.
inline constexpr std::size_t kWoffHeaderSize = 44;
inline constexpr std::size_t kWoff2HeaderSize = 48;

/// One table of a WOFF or WOFF2 file.
struct WoffTable {
  char tag[4] = {};
  std::uint32_t origLength = 0;  ///< its length once decompressed
  /// WOFF: where its bytes lie in the file, and how many; as many as
  /// origLength when it is stored as it is, fewer when zlib compressed it.
  std::uint32_t offset = 0;
  std::uint32_t compLength = 0;
  /// WOFF2: where its bytes lie in the decompressed stream, and how many
  /// (its transformed length when it is transformed).
  std::uint64_t streamOffset = 0;
  std::uint32_t streamLength = 0;
  bool transformed = false;  ///< WOFF2: stored in another form than the table's
};

/// A font of a WOFF2 collection: its sfnt version and its tables, as
/// indices into WoffDirectory::tables.
struct WoffMember {
  std::uint32_t flavor = 0;
  std::vector<std::uint16_t> tables;
};

/// What the header and directories of a WOFF or WOFF2 file say.
struct WoffDirectory {
  bool woff2 = false;
  std::uint32_t flavor = 0;  ///< the sfnt version, "ttcf" for a WOFF2 collection
  std::vector<WoffTable> tables;
  /// WOFF2 collection: its version and fonts; empty for a single font.
  std::uint32_t collectionVersion = 0;
  std::vector<WoffMember> members;
  /// WOFF2: where the brotli stream starts in the file and its length, and
  /// the length of what it decompresses to, as the directory declares.
  std::uint64_t streamStart = 0;
  std::uint32_t compressedLength = 0;
  std::uint64_t streamLength = 0;
};

/// How far the bytes given go in the directories.
enum class WoffParse {
  kDone,      ///< the directories are read
  kNeedMore,  ///< they run past the bytes given
  kInvalid,   ///< they break the format; the reason is given
};

/// Reads the header and directories from `file`, the first bytes of the
/// file (at least its signature). kNeedMore when the bytes given end
/// before the directories do: the caller gives more (as many as
/// `*wanted` at least, when it is set) and calls again.
WoffParse ParseWoffDirectory(TableBytes file, WoffDirectory* out, std::string* error,
                             std::size_t* wanted);

}  // namespace vz
