// SPDX-License-Identifier: MIT
#include "scan/report/font_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vz {
namespace {

// Serves reads of one font file from two windows in memory, so that the small scattered reads of a
// font cost few system calls. Adopt() takes an opened descriptor and resets the state, Read()
// copies from the windows and refills one through ReadAt() when neither holds the position, and
// Seek() only moves the position, without a system call. Failures go to the shared pending I/O
// error, and a known end of file is kept so that it is not asked for again.
struct ReadResult {
  std::size_t count = 0;
  bool ended = false;  ///< the file ended before n bytes
  int err = 0;         ///< the system refused, after `count` bytes
};

/// Reads up to n bytes at offset, going on after partial reads and
/// interruptions, until n bytes, the end of the file or a failure. A read
/// that reaches `size`, the file's size when it was opened (-1: unknown), is
/// taken as the end without asking the system once more.
ReadResult ReadAt(const PreadFunction& pread, int fd, std::uint8_t* dst, std::size_t n,
                  std::int64_t offset, std::int64_t size) {
  ReadResult result;
  while (result.count < n) {
    void* to = dst + result.count;
    const std::size_t want = n - result.count;
    const off_t at = static_cast<off_t>(offset + static_cast<std::int64_t>(result.count));
    const ssize_t r = pread ? pread(fd, to, want, at) : ::pread(fd, to, want, at);
    if (r > 0) {
      result.count += static_cast<std::size_t>(r);
      // A short read that reaches the known size ends here, which saves the extra call that would
      // return 0.
      if (result.count < n && size >= 0 &&
          offset + static_cast<std::int64_t>(result.count) >= size) {
        result.ended = true;
        break;
      }
    } else if (r == 0) {
      result.ended = true;
      break;
    } else if (errno != EINTR) {
      result.err = errno;
      break;
    }
  }
  return result;
}

}  // namespace

FontFile::FontFile(PendingIoError& io, PreadFunction pread) : io_(io), pread_(std::move(pread)) {
  for (Window& w : windows_) w.bytes.reset(new std::uint8_t[kWindowSize]);
}

void FontFile::Open(int dirFd, const char* name, Kind kind) {
  if (IsOpen()) Close();
  OpenedEntry entry = EntryOpener().Open(dirFd, name, kind);
  Adopt(entry);
}

void FontFile::Adopt(OpenedEntry& entry) {
  if (IsOpen()) Close();
  position_ = 0;
  windowed_ = true;
  // A length of 0 makes a window match no position, so bytes of the file read before are not
  // served for this one.
  for (Window& w : windows_) w.length = 0;
  end_ = -1;
  if (!entry.IsOpen()) {
    if (entry.err != 0) {
      io_.SetErrno(entry.err, IoFile::kFont);
    } else {
      io_.Set(entry.code);
    }
    return;
  }
  fd_ = std::move(entry.fd);
  status_ = entry.status;
  size_ = status_.st_size;
}

std::size_t FontFile::FromWindows(std::int64_t at, std::uint8_t* out, std::size_t want) {
  for (int i = 1; i >= 0; --i) {
    const Window& w = windows_[i];
    if (at < w.start || at >= w.start + static_cast<std::int64_t>(w.length)) continue;
    const std::size_t offset = static_cast<std::size_t>(at - w.start);
    const std::size_t take = std::min(want, w.length - offset);
    std::memcpy(out, w.bytes.get() + offset, take);
    recent_ = i;
    return take;
  }
  return 0;
}

std::size_t FontFile::Read(void* dst, std::size_t n) {
  hitEnd_ = false;
  if (!IsOpen()) {
    io_.Set(kIoNotOpen);
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(dst);
  std::size_t done = 0;
  int err = 0;
  // Each turn copies from a window or fills one. With bytes 0 to 4095 held, 100 bytes at 4050 take
  // 46 from that window, then a refill at 4096 gives the other 54.
  while (done < n) {
    const std::int64_t at = position_ + static_cast<std::int64_t>(done);
    const std::size_t want = n - done;
    if (windowed_) {
      if (const std::size_t take = FromWindows(at, out + done, want)) {
        done += take;
        continue;
      }
      if (end_ >= 0 && at >= end_) break;
    }
    if (!windowed_ || want >= kWindowSize) {  // straight into the destination
      // With the windows off the file may be growing, so the size from the open is not passed and
      // only a read of 0 bytes counts as the end.
      const ReadResult r = ReadAt(pread_, fd_.get(), out + done, want, at, windowed_ ? size_ : -1);
      done += r.count;
      err = r.err;
      if (windowed_ && r.ended) end_ = at + static_cast<std::int64_t>(r.count);
      break;
    }
    // Refilling the window that did not serve last keeps the other region at hand when reads
    // alternate between two places.
    Window& w = windows_[1 - recent_];
    const ReadResult r = ReadAt(pread_, fd_.get(), w.bytes.get(), kWindowSize, at, size_);
    w.start = at;
    w.length = r.count;
    recent_ = 1 - recent_;
    if (r.ended) end_ = at + static_cast<std::int64_t>(r.count);
    err = r.err;
    // A fill that failed after some bytes still serves them; the error counts only if the request
    // stays short.
    if (r.count == 0) break;
  }
  position_ += static_cast<std::int64_t>(done);
  if (done < n) {
    if (err != 0) {
      io_.SetErrno(err, IoFile::kFont);
    } else {
      io_.Set(kIoReadShort);
      hitEnd_ = true;
    }
  }
  return done;
}

void FontFile::Seek(std::int32_t position) {
  if (!IsOpen()) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (position < 0) {
    io_.Set(kIoNegativeSeek);
    return;
  }
  position_ = position;
}

void FontFile::Close() {
  if (!IsOpen()) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (const int err = fd_.Close(); err != 0) io_.SetErrno(err, IoFile::kFont);
}

}  // namespace vz
