// SPDX-License-Identifier: MIT
// Pieces of a page's text for the catalogue's tests, found by the text
// around them.
#pragma once

#include <string>
#include <vector>

namespace vz::test {

/// Every piece of `text` that lies between `before` and the next `after`.
inline std::vector<std::string> Between(const std::string& text, const std::string& before,
                                        const std::string& after) {
  std::vector<std::string> found;
  for (std::size_t at = text.find(before); at != std::string::npos;
       at = text.find(before, at + 1)) {
    const std::size_t from = at + before.size();
    const std::size_t to = text.find(after, from);
    if (to == std::string::npos) break;
    found.push_back(text.substr(from, to - from));
  }
  return found;
}

/// How many times `what` occurs in `text`.
inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace vz::test
