// SPDX-License-Identifier: MIT
// WOFF and WOFF2 files read as the fonts they hold: the tables the rows need
// are decompressed (zlib, brotli) into an sfnt font or collection in memory,
// which the face reader then reads as it reads any other. Decompression is
// bounded: no table longer than its directory says, no stream past the
// lengths declared, never more than a fixed number of bytes inflated.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scan/record/file_reads.h"

namespace vz {

/// Whether a file whose first four bytes are `signature` is a WOFF or a
/// WOFF2 file.
bool IsWebFont(std::uint32_t signature);

/// What a web font gives the face reader.
struct InflatedFont {
  /// An sfnt font, or a collection for a WOFF2 collection, whose directory
  /// holds the wanted tables that could be decompressed and nothing else;
  /// empty when no font could be made of the file.
  std::string sfnt;
  /// The first fault met; each face's row shows it.
  ReadFault error;
  std::uint64_t inflated = 0;       ///< bytes that decompression gave
  std::uint64_t decoderMemory = 0;  ///< the most bytes the decompressors held at once
};

/// Reads the WOFF or WOFF2 file of `reads`, decompressing the tables whose
/// tag `wanted` asks for (of several with one tag, the last). At most
/// `bound` bytes are inflated; the file's reads keep their own bound.
InflatedFont InflateWebFont(FileReads& reads, const std::function<bool(const char* tag)>& wanted,
                            std::uint64_t bound = kReadBoundPerFile);

}  // namespace vz
