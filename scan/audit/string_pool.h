// SPDX-License-Identifier: MIT
// The strings of an audit, each kept once: faces of one family share their
// family's name, and copies of a font all of their names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vz {

class StringPool {
 public:
  using Id = std::uint32_t;
  /// No string: an absent name.
  static constexpr Id kNone = 0;

  /// The id of `text`, the same for equal texts; never kNone (an empty text has its own).
  Id Intern(std::string_view text);
  /// The text of an id; empty for kNone.
  std::string_view Text(Id id) const { return id == kNone ? std::string_view() : texts_[id - 1]; }
  std::size_t size() const { return texts_.size(); }
  /// The bytes the texts hold, their own and the pool's bookkeeping, roughly.
  std::size_t MemoryBytes() const { return bytes_; }

 private:
  std::deque<std::string> texts_;  // a deque: no text moves when one is added
  std::unordered_map<std::string_view, Id> ids_;
  std::size_t bytes_ = 0;
};

}  // namespace vz
