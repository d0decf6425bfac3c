// SPDX-License-Identifier: MIT
// The font entries of the source directory, in the order of an NTFS folder;
// optionally matched by other patterns, and through its subfolders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scan/base/unique_fd.h"
#include "scan/walk/entry_kind.h"
#include "scan/walk/entry_match.h"
#include "scan/walk/listing_options.h"

namespace vz {

struct ListedEntry {
  std::string name;  ///< path relative to the listed directory ("sub/x.ttf"), as the system's bytes
  EntryKind kind = EntryKind::kUnknown;
  /// A subfolder that could not be listed: its code (IoCodeFromErrno); else 0.
  int error = 0;
  /// The errno behind `error`, for the system's reason.
  int failedErrno = 0;
};

/// The directory listing of a scan. Every kind of entry is listed: hidden
/// files, directories, symbolic links (broken ones too), FIFOs.
class Listing {
 public:
  Listing() = default;
  ~Listing() { Release(); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  /// Lists `directory`; returns 0, or the code (IoCodeFromErrno) of the
  /// failure that kept it from being listed (a folder that cannot be opened
  /// or read, also part way: 5 for EACCES, 4 for EMFILE...), which leaves no
  /// entry. An empty result is 0. A subfolder that cannot be listed in a
  /// recursive walk is one entry with its code in `error`; the walk goes on.
  int Open(const std::string& directory, const ListingOptions& options = {});
  /// The errno of that failure.
  int failedErrno() const { return failedErrno_; }
  /// The directory, for opening entries relative to it; -1 when not open.
  int fd() const { return fd_.get(); }
  /// The folder that holds `entry`, as a descriptor the listing owns (valid until the next call
  /// or Release()), and the entry's name inside it; -1 with errno set on failure.
  /// The folder is reached from the listed directory without following any
  /// link (a subfolder swapped for a link since the listing gives ELOOP, one
  /// swapped for a file ENOTDIR); the entry itself is left to the caller, who
  /// follows it when it is a link. An entry whose whole name the system cannot
  /// take (PATH_MAX) gives ENAMETOOLONG, as opening it by that name would.
  int FolderOf(const ListedEntry& entry, std::string* leaf);
  /// FolderOf() with a descriptor of its own, for opening entries ahead of
  /// the one being read: neither call invalidates what the other gave.
  int FolderAhead(const ListedEntry& entry, std::string* leaf);
  const std::vector<ListedEntry>& entries() const { return entries_; }
  void Release();

 private:
  /// Returns the code of `err` and keeps it.
  int Fail(int err);

  /// A folder below the listed directory held open, and its path from there
  /// without the trailing "/".
  struct HeldFolder {
    UniqueFd fd;
    std::string path;
    void Close();
  };
  int FolderIn(HeldFolder& held, const ListedEntry& entry, std::string* leaf);

  UniqueFd fd_;
  int failedErrno_ = 0;
  HeldFolder current_;  ///< the last folder that FolderOf() opened
  HeldFolder ahead_;    ///< the last folder that FolderAhead() opened
  std::vector<ListedEntry> entries_;
};

}  // namespace vz
