// SPDX-License-Identifier: MIT
#include "scan/walk/read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "scan/sfnt/table_bytes.h"
#include "scan/sfnt/woff_format.h"

namespace vz {
namespace {

/// cachestat(2)'s number, the same on every architecture; the C library's
/// headers may predate it.
constexpr long kCachestat = 451;

std::uint64_t PageSize() {
  static const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::uint64_t>(page) : 0;
}

/// Whether the pages of the n bytes at `offset` are all in memory, read in
/// (mincore() on a mapping of them: a page still being read is not): 1 or
/// 0, or -1 when the system cannot tell.
int PagesIn(int fd, std::uint64_t offset, std::uint64_t n) {
  const std::uint64_t page = PageSize();
  if (n == 0) return 1;
  if (page == 0) return -1;
  const std::uint64_t start = offset / page * page;
  const std::uint64_t length = offset + n - start;
  std::array<unsigned char, 64> in{};
  const std::uint64_t pages = (length + page - 1) / page;
  if (pages > in.size()) return -1;
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(start));
  if (map == MAP_FAILED) return -1;
  const int got = ::mincore(map, length, in.data());
  ::munmap(map, length);
  if (got != 0) return -1;
  return std::all_of(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(pages),
                     [](unsigned char p) { return (p & 1) != 0; })
             ? 1
             : 0;
}

HintCalls& SystemCalls() {
  static HintCalls calls;
  return calls;
}

/// Descriptors open in this process, the one that counts them excepted; -1
/// when they cannot be counted.
long OpenDescriptors() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  long count = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count - 1;
}

}  // namespace

void HintCalls::WillNeed(int fd, std::uint64_t offset, std::uint64_t length) {
  ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length), POSIX_FADV_WILLNEED);
}

ssize_t HintCalls::ReadIfInMemory(int fd, void* dst, std::size_t n, std::uint64_t offset) {
  iovec iov{dst, n};
  ssize_t got;
  do {
    got = ::preadv2(fd, &iov, 1, static_cast<off_t>(offset), RWF_NOWAIT);
  } while (got < 0 && errno == EINTR);
  if (got >= 0 || errno != EOPNOTSUPP) return got;
  // A file system that cannot read without waiting (tmpfs, FUSE, network
  // shares) may still tell which pages have come in: then the read does not
  // wait.
  const int in = PagesIn(fd, offset, n);
  if (in != 1) {
    errno = in == 0 ? EAGAIN : EOPNOTSUPP;
    return -1;
  }
  do {
    got = ::pread(fd, dst, n, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  return got;
}

int HintCalls::InMemory(int fd, std::uint64_t length) {
  if (length == 0) return 1;
  // cachestat(2), since Linux 6.5: one call, nothing mapped.
  struct {
    std::uint64_t offset, length;
  } range{0, length};
  struct {
    std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
  } stat{};
  if (::syscall(kCachestat, fd, &range, &stat, 0) == 0) {
    const std::uint64_t page = PageSize();
    return page != 0 && stat.cache >= (length + page - 1) / page ? 1 : 0;
  }
  return errno == ENOSYS ? PagesIn(fd, 0, length) : -1;
}

ReadAhead::ReadAhead(std::size_t count, AheadOpener open, ReadAheadPlan plan, std::size_t depth,
                     HintCalls* calls)
    : count_(count),
      open_(std::move(open)),
      plan_(std::move(plan)),
      depth_(std::min(depth, kMaxDepth)),
      calls_(calls != nullptr ? calls : &SystemCalls()),
      slots_(depth_ + 1) {}

ReadAhead::~ReadAhead() {
  for (Slot& slot : slots_) Close(slot);
}

std::size_t ReadAhead::DepthForLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur == RLIM_INFINITY) return kMaxDepth;
  const long used = OpenDescriptors();
  rlim_t room = limit.rlim_cur / 2;  // when they cannot be counted
  if (used >= 0) room = limit.rlim_cur - std::min(limit.rlim_cur, static_cast<rlim_t>(used));
  return static_cast<std::size_t>(std::min<rlim_t>(kMaxDepth, room / 4));
}

OpenedEntry ReadAhead::Take(std::size_t k) {
  if (depth_ == 0 || k >= count_ || k < taken_) return {};
  for (std::size_t j = taken_; j < k && j < next_; ++j) Close(SlotOf(j));
  taken_ = k + 1;
  if (inMemory_ >= kWarmAfter) {
    // A warm folder: its entries are left to the reader, but for one in
    // kProbeEvery, opened ahead to tell when the folder turns cold.
    next_ = std::max(next_, k + 1);
    if (k % kProbeEvery == 0 && next_ == k + 1 && next_ < count_) OpenAhead(k, next_++);
  } else {
    // Entries are opened ahead a batch at a time, not one per entry taken:
    // their hints reach the disk together, and requests that come together
    // cost the system less each (a virtual disk's host, woken by the first,
    // takes the rest as they come).
    next_ = std::max(next_, k);
    if (next_ == k || next_ + Batch() <= k + depth_ + 1) {
      while (next_ < count_ && next_ <= k + depth_) OpenAhead(k, next_++);
    }
  }
  for (std::size_t j = k + 1; j < next_; ++j) {
    Slot& slot = SlotOf(j);
    if (slot.pending == 0) continue;
    // The heads come in about in the order they were hinted: one not in yet
    // tells that the later ones are not either.
    if (!HintArrived(slot)) break;
  }
  if (k >= next_) return {};  // the depth shrank to nothing
  Slot& slot = SlotOf(k);
  slot.pending = 0;
  return std::exchange(slot.opened, {});
}

void ReadAhead::OpenAhead(std::size_t k, std::size_t j) {
  Slot& slot = SlotOf(j);
  Close(slot);
  slot.opened = open_(j);
  if (!slot.opened.IsOpen()) {
    // Out of descriptors: hold half as many, and leave the rest to the scan.
    if (slot.opened.err == EMFILE || slot.opened.err == ENFILE) Shrink(k, (j - k) / 2);
    return;
  }
  const int fd = slot.opened.fd.get();
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(0, slot.opened.status.st_size));
  // A file already in memory (a small one whole, another its head) was read
  // before: on a warm folder hints cost more than they bring. cachestat()
  // tells without reading: a read, even one that does not wait, starts the
  // kernel's own read-ahead of a head not in memory, four times its size.
  const bool small = size <= std::max(kWholeFile, plan_.wholeFile);
  int in = calls_->InMemory(fd, small ? size : kHeadSize);
  if (small && in >= 0) {
    // A small file is hinted whole, in one request rather than its head and
    // then its tables.
    if (in == 1) {
      ++inMemory_;
    } else {
      inMemory_ = 0;
      Hint(slot, 0, size);
    }
    return;
  }
  if (in < 0) in = ReadHead(slot, 0) >= 0 ? 1 : errno == EAGAIN ? 0 : -1;
  if (in == 1) {
    ++inMemory_;
    return;
  }
  inMemory_ = 0;
  Hint(slot, 0, kHeadSize + plan_.window);
  // Where the system cannot tell when the head has come in, its directory
  // stays unknown.
  if (in == 0) {
    slot.directories[0] = 0;
    slot.pending = 1;
  }
}

ssize_t ReadAhead::ReadHead(const Slot& slot, std::uint64_t at) {
  // Up to the file's end: the pages past it are never in memory.
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(0, slot.opened.status.st_size));
  const std::size_t n =
      at >= size ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(head_.size(), size - at));
  return calls_->ReadIfInMemory(slot.opened.fd.get(), head_.data(), n, at);
}

bool ReadAhead::HintArrived(Slot& slot) {
  while (slot.pending > 0) {
    const std::uint32_t at = slot.directories[0];
    const ssize_t got = ReadHead(slot, at);
    if (got < 0 && errno == EAGAIN) return false;
    std::copy(slot.directories.begin() + 1, slot.directories.begin() + slot.pending,
              slot.directories.begin());
    --slot.pending;
    if (got > 0) HintTables(slot, at, static_cast<std::size_t>(got));
  }
  return true;
}

void ReadAhead::HintTables(Slot& slot, std::uint32_t at, std::size_t have) {
  const std::uint8_t* bytes = head_.data();
  have = std::min(have, head_.size());
  if (have < 12) return;
  if (at == 0 && plan_.webFonts > 0 && HintWebFont(slot, have)) return;
  if (plan_.members && at == 0 && std::memcmp(bytes, "ttcf", 4) == 0) {
    const std::size_t members = std::min<std::size_t>(BigEndian32(bytes + 8), (have - 12) / 4);
    for (std::size_t i = 0; i < members && slot.pending < kMaxDirectories; ++i) {
      const std::uint32_t member = BigEndian32(bytes + 12 + 4 * i);
      if (member == 0) continue;  // the collection's own header: no member starts there
      const auto queued = slot.directories.begin() + static_cast<std::ptrdiff_t>(slot.pending);
      if (std::find(slot.directories.begin(), queued, member) != queued)
        continue;  // one face twice
      slot.directories[slot.pending++] = member;
      Hint(slot, member, kHeadSize + plan_.window);
    }
    return;
  }
  const std::size_t records = std::min<std::size_t>(BigEndian16(bytes + 4), (have - 12) / 16);
  const auto plannedOf = [&](std::size_t i) {
    return std::find_if(plan_.tables.begin(), plan_.tables.end(), [&](const PlannedTable& t) {
      return std::memcmp(t.tag.raw, bytes + 12 + 16 * i, 4) == 0;
    });
  };
  // The readers take the last record of a tag: the others are never read.
  std::vector<std::size_t> used(plan_.tables.size(), records);
  for (std::size_t i = 0; i < records; ++i) {
    const auto planned = plannedOf(i);
    if (planned != plan_.tables.end())
      used[static_cast<std::size_t>(planned - plan_.tables.begin())] = i;
  }
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* record = bytes + 12 + 16 * i;
    const auto planned = plannedOf(i);
    if (planned == plan_.tables.end() ||
        used[static_cast<std::size_t>(planned - plan_.tables.begin())] != i)
      continue;
    const std::uint64_t offset = BigEndian32(record + 8);
    const std::uint64_t length = std::min<std::uint64_t>(BigEndian32(record + 12), planned->bytes);
    if (length == 0) continue;
    // Read past its end by a window of the reader.
    const std::uint64_t span = length + plan_.window;
    // Bytes hinted with this head need no hint.
    const std::uint64_t hinted = kHeadSize + plan_.window;
    if (offset >= at && offset - at <= hinted && span <= hinted - (offset - at)) continue;
    Hint(slot, offset, span);
  }
}

void ReadAhead::Hint(Slot& slot, std::uint64_t offset, std::uint64_t length) {
  length = std::min(length, plan_.bound - std::min(plan_.bound, slot.hinted));
  if (length == 0) return;
  slot.hinted += length;
  calls_->WillNeed(slot.opened.fd.get(), offset, length);
}

bool ReadAhead::HintWebFont(Slot& slot, std::size_t have) {
  const std::uint32_t signature = BigEndian32(head_.data());
  if (signature != kWoffSignature && signature != kWoff2Signature) return false;
  const TableBytes head(std::string_view(reinterpret_cast<const char*>(head_.data()), have));
  WoffDirectory dir;
  std::string error;
  std::size_t wanted = 0;
  const bool parsed = ParseWoffDirectory(head, &dir, &error, &wanted) == WoffParse::kDone;
  const auto size = static_cast<std::uint64_t>(std::max<off_t>(0, slot.opened.status.st_size));
  const std::uint64_t hinted = kHeadSize + plan_.window;
  if (signature == kWoff2Signature) {
    // The stream follows the directories; where they run past the head,
    // up to the end that the header gives.
    std::uint64_t end = parsed ? dir.streamStart + dir.compressedLength : head.U32(8);
    end = std::min({end, size, hinted + plan_.webFonts});
    if (end > hinted) Hint(slot, hinted, end - hinted);
    return true;
  }
  for (const WoffTable& table : dir.tables) {  // none where the directory runs past the head
    const bool planned = std::any_of(
        plan_.tables.begin(), plan_.tables.end(),
        [&](const PlannedTable& t) { return std::memcmp(t.tag.raw, table.tag, 4) == 0; });
    const std::uint64_t end = std::uint64_t{table.offset} + table.compLength;
    if (planned && table.compLength > 0 && end > hinted && end <= size) {
      const std::uint64_t from = std::max<std::uint64_t>(table.offset, hinted);
      Hint(slot, from, end - from);
    }
  }
  return true;
}

void ReadAhead::Close(Slot& slot) {
  slot.opened = {};
  slot.pending = 0;
  slot.hinted = 0;
}

void ReadAhead::Shrink(std::size_t k, std::size_t depth) {
  for (std::size_t j = k + depth + 1; j < next_; ++j) Close(SlotOf(j));
  next_ = std::min(next_, k + depth + 1);
  depth_ = depth;
}

}  // namespace vz
