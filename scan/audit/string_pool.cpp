// SPDX-License-Identifier: MIT
#include "scan/audit/string_pool.h"

#include <stdexcept>

namespace vz {

StringPool::Id StringPool::Intern(std::string_view text) {
  if (const auto found = ids_.find(text); found != ids_.end()) return found->second;
  if (texts_.size() >= UINT32_MAX - 1) throw std::length_error("string pool full");
  texts_.emplace_back(text);
  const Id id = static_cast<Id>(texts_.size());
  ids_.emplace(texts_.back(), id);
  // The text, its deque slot and a hash node with its bucket, roughly.
  bytes_ += text.size() + 1 + sizeof(std::string) + 48;
  return id;
}

}  // namespace vz
