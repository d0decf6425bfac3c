// SPDX-License-Identifier: MIT
// A byte source that counts the bytes read through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/record/byte_source.h"

namespace vz::test {

/// Passes reads on and counts the bytes asked.
class CountingSource : public ByteSource {
 public:
  explicit CountingSource(ByteSource& inner) : inner_(inner) {}
  std::uint64_t Size() const override { return inner_.Size(); }
  ReadFault ReadAt(std::uint64_t offset, std::size_t n, std::uint8_t* dst,
                   std::uint64_t until) override {
    read += n;
    return inner_.ReadAt(offset, n, dst, until);
  }
  std::uint64_t read = 0;

 private:
  ByteSource& inner_;
};

}  // namespace vz::test
