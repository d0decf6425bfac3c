// SPDX-License-Identifier: MIT
#include "scan/report/report_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vz {

bool ReportFile::WriteOut() {
  const std::size_t n = count_;
  count_ = 0;
  if (output_.Write(buffer_, n)) return true;
  // After a refusal nothing reaches the file any more, so that it holds a
  // prefix of the report, never one with a gap.
  io_.SetErrno(output_.refusedErrno(), IoFile::kReport);
  return false;
}

void ReportFile::AppendText(std::string_view text) {
  if (!IsOpen()) {
    io_.Set(kIoNotOpen);
    return;
  }
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kBufferSize - count_);
    std::memcpy(buffer_ + count_, text.data(), n);
    count_ += n;
    text.remove_prefix(n);
    // A refused write-out drops the buffer and the rest of this text.
    if (count_ == kBufferSize && !WriteOut()) return;
  }
}

void ReportFile::AppendChar(char c) {
  if (IsOpen() && count_ + 1 < kBufferSize) {
    buffer_[count_++] = c;
    return;
  }
  AppendText(std::string_view(&c, 1));
}

void ReportFile::AppendInt(std::int64_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  AppendText(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void ReportFile::Flush() {
  if (!IsOpen()) {
    io_.Set(kIoNotOpen);
    return;
  }
  if (count_ > 0) WriteOut();
}

}  // namespace vz
