// SPDX-License-Identifier: MIT
// The "*.ttf" entries of the source directory, in the order of an NTFS folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/font_file.h"

namespace vz {

struct ListedEntry {
  std::string name;  ///< the entry's name, as the bytes the system gives
  FontFile::Kind kind = FontFile::Kind::kUnknown;
};

/// True for a name that ends with ".ttf", letters compared without regard to
/// ASCII case; a bare ".ttf" counts.
bool MatchesFontPattern(std::string_view name);

/// Orders names as an NTFS folder lists them: byte by byte after ASCII
/// upper-casing, ties broken by the raw bytes.
bool ListsBefore(std::string_view a, std::string_view b);

/// The directory listing of a scan. Every kind of entry is listed: hidden
/// files, directories, symbolic links (broken ones too), FIFOs.
class Listing {
 public:
  Listing() = default;
  ~Listing() { Release(); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  /// Lists `directory`: 0, or the code of the failure that kept it from being
  /// listed whole, which leaves no entry. An empty listing is no failure.
  int Open(const std::string& directory);
  /// The errno of that failure.
  int failedErrno() const { return failedErrno_; }
  /// The directory, for opening entries relative to it; -1 when not open.
  int fd() const { return fd_; }
  const std::vector<ListedEntry>& entries() const { return entries_; }
  void Release();

 private:
  int Fail(int err);

  int fd_ = -1;
  int failedErrno_ = 0;
  std::vector<ListedEntry> entries_;
};

}  // namespace vz
