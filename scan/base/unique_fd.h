// SPDX-License-Identifier: MIT
// The one owner of a file descriptor: every descriptor the scan opens is held
// by a UniqueFd, which closes it.
#pragma once

#include <utility>

namespace vz {

/// Owns one file descriptor, or none (-1), and closes it when destroyed or
/// replaced. Move-only: ownership passes by moving, never by copying the int.
///
/// EINTR on close: Linux releases the descriptor before close() can be
/// interrupted, so a close is never retried (a retry could close a
/// descriptor opened meanwhile) and EINTR is not an error: Close() gives 0
/// for it. Every other errno of close() is the caller's to report.
class UniqueFd {
 public:
  UniqueFd() = default;
  /// Takes ownership of `fd` (-1 for none).
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  /// The descriptor, still owned; -1 for none.
  int get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  /// Gives the descriptor up without closing it: the caller owns it now.
  int Release() { return std::exchange(fd_, -1); }
  /// Closes the descriptor held, if any (its error is dropped), and owns `fd`.
  void Reset(int fd = -1);
  /// Closes the descriptor held, if any: 0, or the errno of a failed close
  /// (never EINTR, see above). Holds none afterwards, whatever the result.
  int Close();

 private:
  int fd_ = -1;
};

}  // namespace vz
