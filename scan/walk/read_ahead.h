// SPDX-License-Identifier: MIT
// Read-ahead hints: the entries after the one being read are opened ahead and
// the kernel is told which of their bytes come next, so that a cold folder is
// read at the speed of the disk, without threads.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "scan/sfnt/be_field.h"
#include "scan/walk/entry_open.h"

namespace vz {

/// A table that a scan reads, and how many of its bytes from its start.
struct PlannedTable {
  Tag tag;
  std::uint64_t bytes;
};

/// What a scan reads of a font past its head: the tables whose ranges are
/// hinted once the font's directory is known.
struct ReadAheadPlan {
  /// The fields of most tables lie at their start.
  static constexpr std::uint64_t kStart = 4096;
  /// A 'name' table's records and strings.
  static constexpr std::uint64_t kNames = 64 * 1024;

  /// The tables read ("name", "OS/2" and those options add).
  std::vector<PlannedTable> tables;
  /// True when every face of a collection is read (its members' directories,
  /// then their tables, are hinted); false when only the offset table at the
  /// start of the file is read, as the report does.
  bool members = false;
  /// A file of at most this many bytes, or of ReadAhead::kWholeFile, is
  /// hinted whole once opened: a reader that reads files whole says so here.
  std::uint64_t wholeFile = 0;
  /// A reader that decompresses WOFF and WOFF2 files: the most bytes of a
  /// WOFF2 file's compressed stream it reads. Such a file is hinted as its
  /// head and then its stream, a WOFF file as its head and then the
  /// compressed tables of the plan. 0: they are read as any other file.
  std::uint64_t webFonts = 0;
  /// The most bytes of one file that the reader reads: the hints of a file,
  /// its head and directories included, add up to no more.
  std::uint64_t bound = std::uint64_t{16} << 20;
  /// The least that the reader reads at a time: each of its reads takes this
  /// many bytes from where it starts, past the end of a table or of the
  /// directory too (0 for a reader that reads what it needs). The hints
  /// reach that far.
  std::uint64_t window = 0;

  /// Adds a table by its tag ("name"), of which `bytes` from its start are
  /// read at most.
  ReadAheadPlan& Read(const char (&tag)[5], std::uint64_t bytes = kStart) {
    tables.push_back({Tag{{tag[0], tag[1], tag[2], tag[3]}}, bytes});
    return *this;
  }
};

/// The system calls of the hints; tests replace them.
class HintCalls {
 public:
  virtual ~HintCalls() = default;
  /// posix_fadvise(fd, offset, length, POSIX_FADV_WILLNEED).
  virtual void WillNeed(int fd, std::uint64_t offset, std::uint64_t length);
  /// preadv2() with RWF_NOWAIT, or, on a file system that cannot read
  /// without waiting (tmpfs, FUSE, network shares), pread() once mincore()
  /// finds the pages read in: the count of bytes read, or -1 with errno
  /// (EAGAIN when they are not in memory yet; EOPNOTSUPP when the system
  /// cannot tell).
  virtual ssize_t ReadIfInMemory(int fd, void* dst, std::size_t n, std::uint64_t offset);
  /// Whether the first `length` bytes of the file are all in memory, read
  /// or being read (cachestat(), else mincore() on a mapping): 1 or 0, or -1
  /// when the system cannot tell.
  virtual int InMemory(int fd, std::uint64_t length);
};

/// Opens entry k as the scan opens an entry (EntryOpener): never anything
/// but a regular file.
using AheadOpener = std::function<OpenedEntry(std::size_t k)>;

/// Holds the descriptors of the entries that come next (opened a batch at a
/// time), each opened once and handed to the reader as the descriptor of its
/// entry, and hints their bytes: a small file whole; otherwise the head of
/// the file (its table directory), then, once a read that does not wait
/// finds that head in memory, the ranges of the plan's tables, each from the
/// record that the readers use (the last of its tag), all within the plan's
/// bound on the bytes read of a file. A file whose
/// head (or, when small, whole) is in memory when it is opened was read
/// before and gets no hint. Hints never wait, read nothing that the scan
/// uses and never fail it: an entry that cannot be opened ahead is opened by
/// the reader, at its turn.
class ReadAhead {
 public:
  static constexpr std::size_t kMaxDepth = 32;
  /// Bytes of a file's head hinted and looked at: its table directory.
  static constexpr std::size_t kHeadSize = 4096;
  /// A file of at most this many bytes is hinted whole once opened, unless
  /// the plan says more.
  static constexpr std::uint64_t kWholeFile = 64 * 1024;
  /// After this many heads in a row found in memory when opened, the folder
  /// is taken as warm: its entries are left to the reader, as an open ahead
  /// and the look at its head would cost more than they bring...
  static constexpr std::size_t kWarmAfter = 16;
  /// ...but for one entry in this many, opened ahead as before, whose head
  /// not in memory turns the hints back on.
  static constexpr std::size_t kProbeEvery = 32;

  /// Entries 0 to count - 1, opened by `open`; at most `depth` of them open
  /// ahead of the one being read (0: no hint at all). `calls` defaults to the
  /// system's and, when given, outlives this.
  ReadAhead(std::size_t count, AheadOpener open, ReadAheadPlan plan,
            std::size_t depth = DepthForLimit(), HintCalls* calls = nullptr);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  /// Entry k as it was opened ahead, its descriptor now the caller's; or,
  /// not open, and the caller opens the entry itself (also every entry of a
  /// warm folder but the probes). First opens the entries up to
  /// k + depth and hints those whose directory has come in. Entries are
  /// taken in increasing order; the ones passed over are closed.
  OpenedEntry Take(std::size_t k);

  /// How many entries are opened ahead at most; it shrinks when an open
  /// finds the process out of descriptors.
  std::size_t depth() const { return depth_; }
  /// How many entries are opened ahead at a time, once the first are: half
  /// the depth.
  std::size_t Batch() const { return std::max<std::size_t>(1, depth_ / 2); }

  /// The depth that the open-file limit leaves room for: a quarter of the
  /// descriptors still free, at most kMaxDepth.
  static std::size_t DepthForLimit();

 private:
  /// Directories of a collection's members hinted per file.
  static constexpr std::size_t kMaxDirectories = 8;

  struct Slot {
    OpenedEntry opened;
    /// Offsets of directories hinted whose bytes had not come in.
    std::array<std::uint32_t, kMaxDirectories> directories{};
    std::size_t pending = 0;
    std::uint64_t hinted = 0;  ///< bytes of the file hinted so far
  };

  Slot& SlotOf(std::size_t k) { return slots_[k % slots_.size()]; }
  /// Opens entry j, k being the entry taken, and hints its head.
  void OpenAhead(std::size_t k, std::size_t j);
  /// Reads into head_, if they are in memory, the bytes of the slot's file
  /// at `at` that a directory may take, up to the file's end (ReadIfInMemory).
  ssize_t ReadHead(const Slot& slot, std::uint64_t at);
  /// Hints what the directories of `slot` locate, as long as they are in
  /// memory; false when one was not.
  bool HintArrived(Slot& slot);
  /// Hints the ranges that the `have` bytes of head_, read at `at`, locate.
  void HintTables(Slot& slot, std::uint32_t at, std::size_t have);
  /// Hints the compressed data of a WOFF or WOFF2 file whose first `have`
  /// bytes are in head_; false for any other file.
  bool HintWebFont(Slot& slot, std::size_t have);
  /// Hints the `length` bytes at `offset` of the slot's file, as many as the
  /// plan's bound leaves.
  void Hint(Slot& slot, std::uint64_t offset, std::uint64_t length);
  void Close(Slot& slot);
  /// Keeps at most `depth` entries after k open.
  void Shrink(std::size_t k, std::size_t depth);

  std::size_t count_;
  AheadOpener open_;
  ReadAheadPlan plan_;
  std::size_t depth_;
  HintCalls* calls_;
  std::vector<Slot> slots_;   ///< entry k in slot k % (depth + 1)
  std::size_t next_ = 0;      ///< the next entry to open ahead
  std::size_t taken_ = 0;     ///< the next entry expected
  std::size_t inMemory_ = 0;  ///< heads found in memory in a row when opened
  std::array<std::uint8_t, kHeadSize> head_{};
};

}  // namespace vz
